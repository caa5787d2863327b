/*
 * Exercises load_or_create_secret against throwaway folders, with ScopedEnv setting
 * LUNAVERA_JWT_SECRET for each case. The first test covers the file path: the file is created with
 * owner-only permissions, a second call returns the same secret, and another folder gets a
 * different one. The second test covers the environment: its value is used verbatim without
 * creating the file, a short value throws, and a short file throws once the variable is unset.
 */
#include "auth/secret.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "store/test_folder.hpp"

namespace lunavera::auth {
namespace {

// Sets an environment variable for one test and restores it after.
class ScopedEnv {
  public:
    // Saves any current value before changing it; a null value unsets the variable for the
    // object's lifetime.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // An empty old_ stands both for "unset" and for "set to empty", so a variable that was
        // empty before is unset afterwards.
        if (old_.empty()) {
            ::unsetenv(name_);
        } else {
            ::setenv(name_, old_.c_str(), 1);
        }
    }

  private:
    // Points at the caller's string, which must outlive this object; the string literals used here
    // do.
    const char* name_;
    std::string old_;
};

TEST(Secret, MadeOnceInTheDataFolderReadableByItsOwnerOnly) {
    ScopedEnv env("LUNAVERA_JWT_SECRET", nullptr);
    lunavera::testing::TestFolder folder;
    const auto first = load_or_create_secret(folder.path());
    EXPECT_GE(first.size(), 32u);
    struct stat info {};
    ASSERT_EQ(::stat((folder.path() / "jwt-secret").c_str(), &info), 0);
    // Only the permission bits are compared; masking with 0777 drops the file-type bits of
    // st_mode.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(load_or_create_secret(folder.path()), first);

    lunavera::testing::TestFolder other;
    // Each folder gets its own random secret.
    EXPECT_NE(load_or_create_secret(other.path()), first);
}

TEST(Secret, EnvironmentWinsAndMustBeLongEnough) {
    lunavera::testing::TestFolder folder;
    {
        ScopedEnv env("LUNAVERA_JWT_SECRET", "0123456789abcdef0123456789abcdef-from-env");
        EXPECT_EQ(load_or_create_secret(folder.path()),
                  "0123456789abcdef0123456789abcdef-from-env");
        // The environment path never touches the folder, so the file is still absent.
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "jwt-secret"));
    }
    {
        ScopedEnv env("LUNAVERA_JWT_SECRET", "short");
        EXPECT_THROW(load_or_create_secret(folder.path()), std::runtime_error);
    }
    {
        ScopedEnv env("LUNAVERA_JWT_SECRET", nullptr);
        // The variable is unset so the file is read. Because the file now exists, O_EXCL fails and
        // its short text is rejected.
        std::ofstream(folder.path() / "jwt-secret") << "too short\n";
        EXPECT_THROW(load_or_create_secret(folder.path()), std::runtime_error);
    }
}

}  // namespace
}  // namespace lunavera::auth
