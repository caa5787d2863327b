/*
 * Runs write_all over a scripted write call that records what it accepts. This lets partial,
 * interrupted, empty and failing writes be checked along with the text that reached the file.
 */
#include "file_write.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace lunavera::commands {
namespace {

// One step of a scripted write call: how many bytes it takes, or -1 with this errno.
struct Step {
    ssize_t result;
    int error = 0;
};

struct WriteCase {
    const char* name;
    std::vector<Step> steps;
    const char* expected_error;  // nullptr: success
    const char* written;         // what reached the file
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class WriteAll : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteAll, RepeatsUntilEverythingIsWritten) {
    const auto& c = GetParam();
    const std::string text = "Tarih,Ciro\n";
    std::string written;
    std::size_t step = 0;
    const auto error = write_all(
        [&](std::span<const std::uint8_t> rest) -> ssize_t {
            // Past the script's end each call takes the whole rest, so InPieces writes 3, 1 and 4
            // bytes, then the last 3 of the 11.
            const Step s = step < c.steps.size() ? c.steps[step++] : Step{ssize_t(rest.size())};
            if (s.result < 0) {
                errno = s.error;
                return -1;
            }
            // A scripted count larger than the rest is clamped, because write(2) never stores more
            // than it is asked to.
            const auto n = std::min<std::size_t>(std::size_t(s.result), rest.size());
            written.append(reinterpret_cast<const char*>(rest.data()), n);
            return ssize_t(n);
        },
        {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    if (c.expected_error) {
        EXPECT_EQ(error, std::optional<std::string>(c.expected_error));
    } else {
        EXPECT_FALSE(error) << *error;
    }
    EXPECT_EQ(written, c.written);
}

// DeviceFull and InputOutputError expect the operating system's text with its errno number
// appended; StoresNothing stops after "Tari" when the next call stores nothing.
INSTANTIATE_TEST_SUITE_P(
    FileWrite, WriteAll,
    ::testing::Values(
        WriteCase{"AtOnce", {}, nullptr, "Tarih,Ciro\n"},
        WriteCase{"InPieces", {{3}, {1}, {4}}, nullptr, "Tarih,Ciro\n"},
        WriteCase{"InterruptedThenDone", {{-1, EINTR}, {5}, {-1, EINTR}}, nullptr, "Tarih,Ciro\n"},
        WriteCase{"StoresNothing", {{4}, {0}}, "failed to write whole buffer", "Tari"},
        WriteCase{"DeviceFull", {{2}, {-1, ENOSPC}}, "No space left on device (os error 28)", "Ta"},
        WriteCase{"InputOutputError", {{-1, EIO}}, "Input/output error (os error 5)", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileWrite, NothingToWriteMakesNoCall) {
    int calls = 0;
    // An empty buffer returns success before any call is made.
    EXPECT_FALSE(write_all(
        [&](std::span<const std::uint8_t>) -> ssize_t {
            ++calls;
            return 0;
        },
        {}));
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace lunavera::commands
