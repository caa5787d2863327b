/*
 * Checks the password helpers only through their results. A hash must carry the Argon2id prefix,
 * never contain the password, and differ on each call. Only the exact password may verify it. The
 * dummy hash must share a real hash's cost settings yet open for no common password. Tokens must
 * differ, and the hex digest must match a fixed expected value.
 */
#include "auth/password.hpp"

#include <gtest/gtest.h>

namespace lunavera::auth {
namespace {

TEST(Password, HashIsArgon2idSaltedAndVerifiesOnlyTheSamePassword) {
    const auto hash = hash_password("correct horse");
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(hash.find("correct horse"), std::string::npos);
    EXPECT_NE(hash, hash_password("correct horse"));  // a new salt each time
    EXPECT_TRUE(verify_password(hash, "correct horse"));
    // The same text with only the last letter's case changed must fail.
    EXPECT_FALSE(verify_password(hash, "correct horsE"));
    EXPECT_FALSE(verify_password(hash, ""));
    EXPECT_FALSE(verify_password("plain text", "plain text"));
}

TEST(Password, TheDummyHashCostsWhatAStoredHashCosts) {
    // Kind, version and cost are the part before the salt.
    const auto parameters = [](std::string_view hash) {
        // The cut is at the first '$' after "$m=", the one that starts the salt. The prefix keeps
        // the algorithm, version and cost parameters and drops the salt and hash, which always
        // differ between hashes.
        auto end = hash.find('$', hash.find("$m=") + 1);
        return std::string(hash.substr(0, end));
    };
    EXPECT_EQ(parameters(kDummyPasswordHash), parameters(hash_password("any")));
    for (const char* password : {"", "admin", "password"}) {
        EXPECT_FALSE(verify_password(kDummyPasswordHash, password)) << password;
    }
}

TEST(Password, RandomTokensDifferAndHashesAreHex) {
    EXPECT_NE(random_token(32), random_token(32));
    // 32 random bytes are 256 bits; at 6 bits per unpadded base64url character that takes 43
    // characters, since 42 hold only 252 bits.
    EXPECT_EQ(random_token(32).size(), 43u);
    EXPECT_EQ(sha256_hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace lunavera::auth
