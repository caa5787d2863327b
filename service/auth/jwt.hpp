#pragma once

#include <boost/json/object.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

// HS256 tokens (RFC 7519) signed with the service's secret.
namespace lunavera::auth {

enum class TokenProblem { malformed, unsupported_algorithm, bad_signature, expired };

std::string base64url_encode(std::string_view bytes);
// nullopt-like: returns false when the text is not unpadded base64url.
bool base64url_decode(std::string_view text, std::string& out);

std::string sign_token(const boost::json::object& claims, std::string_view secret);

// The claims of a token signed with `secret` with alg HS256, not expired at `now`
// (seconds since the epoch); otherwise the problem. A token without exp never expires.
std::variant<boost::json::object, TokenProblem> verify_token(std::string_view token,
                                                             std::string_view secret,
                                                             std::int64_t now);

}  // namespace lunavera::auth
