#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace lunavera {

inline constexpr std::size_t kContextThreadStackSize = 8 * 1024 * 1024;
inline constexpr const char* kContextThreadName = "context_thread";

// The thread could not be started: the operating system's error text.
struct ThreadStartError {
    std::string message;
};

// The body ended in a fault; its report has already been written to standard error.
struct ThreadFault {};

template <typename T>
using ThreadOutcome = std::variant<T, ThreadStartError, ThreadFault>;

namespace detail {
// Runs `body` on a new thread with an 8 MiB stack and waits for it. The body must not throw
// past this boundary; it reports its own fault and returns false.
std::optional<ThreadStartError> run_on_context_thread(const std::function<bool()>& body);
void report_fault(const std::exception_ptr& fault);
}  // namespace detail

// Runs `body` once on the context thread (named, 8 MiB stack) and joins it at once.
template <typename T>
ThreadOutcome<T> run_context_thread(const std::function<T()>& body) {
    std::optional<T> result;
    const auto start_error = detail::run_on_context_thread([&]() {
        try {
            result.emplace(body());
            return true;
        } catch (...) {
            detail::report_fault(std::current_exception());
            return false;
        }
    });
    if (start_error) return *start_error;
    if (!result) return ThreadFault{};
    return std::move(*result);
}

}  // namespace lunavera
