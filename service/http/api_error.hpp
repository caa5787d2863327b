/*
 * Declares ApiError, an exception that carries an HTTP status, an error code, a message and an
 * optional details and hint, along with one factory per status the service uses. The factories fix
 * only the status, and the code string comes from the caller except where a factory sets it.
 */
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "http/response.hpp"

namespace lunavera::http {

// The one error type of the service's API. Handlers throw it; the router turns it into the
// wire answer {"code","details","hint","message"} with its HTTP status, in one place.
class ApiError : public std::runtime_error {
  public:
    // status is not checked against any range; the named factories are the usual way to build an
    // error.
    ApiError(int status, std::string code, std::string message,
             std::optional<std::string> details = std::nullopt,
             std::optional<std::string> hint = std::nullopt);

    static ApiError bad_request(std::string code, std::string message,
                                std::optional<std::string> details = std::nullopt,
                                std::optional<std::string> hint = std::nullopt);  // 400
    static ApiError unauthorized(std::string code, std::string message);          // 401
    static ApiError forbidden(std::string code, std::string message);             // 403
    static ApiError not_found(std::string code, std::string message);             // 404
    static ApiError method_not_allowed(std::string message);                      // 405
    static ApiError not_acceptable(std::string code, std::string message,
                                   std::optional<std::string> details = std::nullopt);  // 406
    static ApiError conflict(std::string code, std::string message,
                             std::optional<std::string> details = std::nullopt);  // 409
    static ApiError payload_too_large(std::string message);                       // 413
    static ApiError unprocessable(std::string code, std::string message);         // 422
    static ApiError too_many_requests(std::string code, std::string message);     // 429
    static ApiError multiple_choices(std::string code, std::string message,
                                     std::optional<std::string> details = std::nullopt,
                                     std::optional<std::string> hint = std::nullopt);  // 300
    static ApiError internal(std::string message);                                     // 500
    // A number that is not finite, given or computed: 400 "value out of range" (22003).
    static ApiError value_out_of_range();

    // The accessors return references into the error, valid while it lives; details and hint stay
    // nullopt unless they were passed in.
    int status() const { return status_; }
    const std::string& code() const { return code_; }
    const std::string& message() const { return message_; }
    const std::optional<std::string>& details() const { return details_; }
    const std::optional<std::string>& hint() const { return hint_; }

    // to_json gives the body alone, while to_response adds the status and content type.
    std::string to_json() const;
    Response to_response() const;

  private:
    // The fields are fixed after construction; copying an ApiError, as resolve_auth does when it
    // stores one, copies all of them.
    int status_;
    std::string code_;
    std::string message_;
    std::optional<std::string> details_;
    std::optional<std::string> hint_;
};

}  // namespace lunavera::http
