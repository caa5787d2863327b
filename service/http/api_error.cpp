/*
 * Builds API errors with fixed HTTP statuses and renders them as JSON bodies. Each named factory
 * pairs one status with the caller's code and message, and a few also fix the code. to_json writes
 * the four wire fields, and to_response wraps that body with the stored status.
 */
#include "http/api_error.hpp"

#include <boost/json.hpp>

namespace lunavera::http {

// The base class is initialised before the members, so it copies message before message_ moves
// from it; what() and message() therefore return the same text.
ApiError::ApiError(int status, std::string code, std::string message,
                   std::optional<std::string> details, std::optional<std::string> hint)
    : std::runtime_error(message),
      status_(status),
      code_(std::move(code)),
      message_(std::move(message)),
      details_(std::move(details)),
      hint_(std::move(hint)) {}

ApiError ApiError::bad_request(std::string code, std::string message,
                               std::optional<std::string> details,
                               std::optional<std::string> hint) {
    return {400, std::move(code), std::move(message), std::move(details), std::move(hint)};
}
ApiError ApiError::unauthorized(std::string code, std::string message) {
    return {401, std::move(code), std::move(message)};
}
ApiError ApiError::forbidden(std::string code, std::string message) {
    return {403, std::move(code), std::move(message)};
}
ApiError ApiError::not_found(std::string code, std::string message) {
    return {404, std::move(code), std::move(message)};
}
ApiError ApiError::method_not_allowed(std::string message) {
    // 405 and 413 carry fixed codes, so callers supply only the message.
    return {405, "PGRST117", std::move(message)};
}
ApiError ApiError::not_acceptable(std::string code, std::string message,
                                  std::optional<std::string> details) {
    return {406, std::move(code), std::move(message), std::move(details)};
}
ApiError ApiError::conflict(std::string code, std::string message,
                            std::optional<std::string> details) {
    return {409, std::move(code), std::move(message), std::move(details)};
}
ApiError ApiError::payload_too_large(std::string message) {
    return {413, "PGRST413", std::move(message)};
}
ApiError ApiError::unprocessable(std::string code, std::string message) {
    return {422, std::move(code), std::move(message)};
}
ApiError ApiError::too_many_requests(std::string code, std::string message) {
    return {429, std::move(code), std::move(message)};
}
ApiError ApiError::multiple_choices(std::string code, std::string message,
                                    std::optional<std::string> details,
                                    std::optional<std::string> hint) {
    return {300, std::move(code), std::move(message), std::move(details), std::move(hint)};
}
// Always 500 with code XX000; dispatch passes it a generic message and writes the real cause to
// the log instead.
ApiError ApiError::internal(std::string message) { return {500, "XX000", std::move(message)}; }
// Goes through bad_request, so the result is status 400 with code 22003 and no details or hint.
ApiError ApiError::value_out_of_range() { return bad_request("22003", "value out of range"); }

// Every key is always written, and an absent details or hint becomes JSON null.
// boost::json::object keeps insertion order, so the output reads code, details, hint, message.
std::string ApiError::to_json() const {
    boost::json::object o;
    o["code"] = code_;
    o["details"] = details_ ? boost::json::value(*details_) : boost::json::value(nullptr);
    o["hint"] = hint_ ? boost::json::value(*hint_) : boost::json::value(nullptr);
    o["message"] = message_;
    return boost::json::serialize(o);
}

// The status comes from status_, while the body and content type come from Response::json.
Response ApiError::to_response() const { return Response::json(status_, to_json()); }

}  // namespace lunavera::http
