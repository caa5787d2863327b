/*
 * Builds the refusal errors: a 400 with code P0001 carrying the given text, and the 42501
 * forbidden error, whose status depends on sign-in.
 */
#include "rpc/refusals.hpp"

#include <string>

namespace lunavera::rpc::refusals {

http::ApiError refused(std::string_view message) {
    return http::ApiError::bad_request("P0001", std::string(message));
}

http::ApiError forbidden(bool signed_in) {
    if (signed_in) return http::ApiError::forbidden("42501", std::string(kForbidden));
    return http::ApiError::unauthorized("42501", std::string(kForbidden));
}

}  // namespace lunavera::rpc::refusals
