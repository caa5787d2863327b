/*
 * Checks run_context_thread from both sides. The first test reads the running thread's own stack
 * size and name through pthread and expects 8 MiB and "context_thread". The second throws from the
 * body and expects a ThreadFault alternative. It also expects exactly one line on standard error
 * that names the thread and carries the exception's message.
 */
#include "context_thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

namespace lunavera {
namespace {

TEST(ContextThread, RunsTheBodyWithAn8MiBStackAndItsName) {
    const auto outcome = run_context_thread<std::pair<std::size_t, std::string>>([] {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        std::size_t size = 0;
        pthread_attr_getstacksize(&attributes, &size);
        pthread_attr_destroy(&attributes);
        // pthread thread names hold at most 15 characters plus the terminator, so 16 bytes are
        // enough.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        return std::pair<std::size_t, std::string>{size, name};
    });
    // Index 0 of the outcome carries the body's return value; a null pointer here means the body
    // produced no value.
    const auto* result = std::get_if<0>(&outcome);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->first, 8u * 1024 * 1024);
    EXPECT_EQ(result->second, "context_thread");
}

TEST(ContextThread, TurnsAFaultIntoAReportedFault) {
    testing::internal::CaptureStderr();
    const auto outcome =
        run_context_thread<int>([]() -> int { throw std::runtime_error("bad version text"); });
    const auto err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::holds_alternative<ThreadFault>(outcome));
    EXPECT_EQ(err, "thread 'context_thread' failed: bad version text\n");
}

}  // namespace
}  // namespace lunavera
