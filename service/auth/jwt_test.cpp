/*
 * Tests the token and base64url functions directly, without the service. A round trip checks that
 * a signed token verifies with its claims intact, a published token checks agreement with an
 * independent HS256 signer, and a table of hand-altered tokens checks that each refusal reports
 * its own TokenProblem. replace_part swaps one dot-separated part so that each case changes a
 * single thing.
 */
#include "auth/jwt.hpp"

#include <gtest/gtest.h>

#include <boost/json.hpp>

namespace lunavera::auth {
namespace {

constexpr std::string_view kSecret = "a-test-secret-of-at-least-thirty-two-chars";

boost::json::object claims_expiring_at(std::int64_t exp) {
    return {{"sub", "user-1"}, {"role", "authenticated"}, {"exp", exp}};
}

// Assumes the token has two dots; index 0 is the header, 1 the payload, 2 the signature.
std::string replace_part(const std::string& token, int index, const std::string& part) {
    const auto first = token.find('.');
    const auto second = token.find('.', first + 1);
    std::string parts[3] = {token.substr(0, first), token.substr(first + 1, second - first - 1),
                            token.substr(second + 1)};
    parts[index] = part;
    return parts[0] + "." + parts[1] + "." + parts[2];
}

TEST(Jwt, SignedTokenVerifiesAndKeepsItsClaims) {
    const auto token = sign_token(claims_expiring_at(2000), kSecret);
    const auto result = verify_token(token, kSecret, 1000);
    ASSERT_TRUE(std::holds_alternative<boost::json::object>(result));
    const auto& claims = std::get<boost::json::object>(result);
    EXPECT_EQ(claims.at("sub").as_string(), "user-1");
    EXPECT_EQ(claims.at("exp").as_int64(), 2000);
}

TEST(Jwt, KnownTokenOfAnotherImplementationVerifies) {
    // The widely published HS256 example token.
    const std::string token =
        "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIiwibmFtZSI6IkpvaG4gRG9lIiwi"
        "aWF0IjoxNTE2MjM5MDIyfQ.SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_adQssw5c";
    // Passing shows that the decoding and the MAC agree with a signer outside this code byte for
    // byte.
    const auto result = verify_token(token, "your-256-bit-secret", 0);
    ASSERT_TRUE(std::holds_alternative<boost::json::object>(result));
    EXPECT_EQ(std::get<boost::json::object>(result).at("name").as_string(), "John Doe");
}

TEST(Jwt, RefusalsNameTheirProblem) {
    const auto token = sign_token(claims_expiring_at(2000), kSecret);
    const std::string forged_payload =
        base64url_encode(R"({"sub":"admin","role":"authenticated"})");
    const std::string none_header = base64url_encode(R"({"alg":"none","typ":"JWT"})");
    const std::string hs512_header = base64url_encode(R"({"alg":"HS512","typ":"JWT"})");
    struct Case {
        const char* name;
        std::string token;
        std::string_view secret;
        std::int64_t now;
        TokenProblem expected;
    };
    // Every case starts from the same valid token with exp 2000 and changes one input; unchanged,
    // it would verify at 1000.
    const Case cases[] = {
        {"expired at exp", token, kSecret, 2000, TokenProblem::expired},
        {"expired after exp", token, kSecret, 5000, TokenProblem::expired},
        {"other secret", token, "another-secret-of-at-least-32-characters", 1000,
         TokenProblem::bad_signature},
        {"changed payload", replace_part(token, 1, forged_payload), kSecret, 1000,
         TokenProblem::bad_signature},
        {"alg none, empty signature", replace_part(replace_part(token, 0, none_header), 2, ""),
         kSecret, 1000, TokenProblem::unsupported_algorithm},
        {"alg none, kept signature", replace_part(token, 0, none_header), kSecret, 1000,
         TokenProblem::unsupported_algorithm},
        {"other algorithm", replace_part(token, 0, hs512_header), kSecret, 1000,
         TokenProblem::unsupported_algorithm},
        {"two parts", token.substr(0, token.rfind('.')), kSecret, 1000, TokenProblem::malformed},
        {"four parts", token + ".x", kSecret, 1000, TokenProblem::malformed},
        {"not base64url", replace_part(token, 1, "a+b/c="), kSecret, 1000, TokenProblem::malformed},
        {"empty", "", kSecret, 1000, TokenProblem::malformed},
    };
    for (const auto& c : cases) {
        // Both alg none cases report unsupported_algorithm, not bad_signature, because the
        // algorithm is checked before the signature.
        const auto result = verify_token(c.token, c.secret, c.now);
        ASSERT_TRUE(std::holds_alternative<TokenProblem>(result)) << c.name;
        EXPECT_EQ(std::get<TokenProblem>(result), c.expected) << c.name;
    }
}

TEST(Jwt, TokenWithoutExpiryDoesNotExpire) {
    const auto token = sign_token({{"role", "anon"}}, kSecret);
    // A claim set without exp still verifies at 2^40 seconds.
    EXPECT_TRUE(
        std::holds_alternative<boost::json::object>(verify_token(token, kSecret, 1LL << 40)));
}

TEST(Base64Url, RoundTripsEveryLengthAndRefusesNonCanonicalText) {
    std::string bytes;
    // Lengths 0 through 7 cover each tail of none, one and two leftover bytes, and bytes from 0xf0
    // up exercise chars that are negative when signed.
    for (int n = 0; n < 8; ++n) {
        std::string decoded;
        ASSERT_TRUE(base64url_decode(base64url_encode(bytes), decoded));
        EXPECT_EQ(decoded, bytes);
        bytes.push_back(static_cast<char>(0xf0 + n));
    }
    std::string out;
    EXPECT_FALSE(base64url_decode("QR", out));  // leftover bits set
    EXPECT_FALSE(base64url_decode("Q", out));   // impossible length
    // Padding is refused, since '=' is outside the alphabet.
    EXPECT_FALSE(base64url_decode("QQ==", out));
}

}  // namespace
}  // namespace lunavera::auth
