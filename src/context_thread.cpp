/*
 * Starts the context thread with pthreads so it can carry a name and an 8 MiB stack, and blocks
 * the caller until that thread ends. A job struct passes a pointer to the body through
 * pthread_create's void* argument. It lives on the caller's stack and stays valid because the
 * caller joins before returning. report_fault writes a caught exception's text to standard error.
 */
#include "context_thread.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstring>

namespace lunavera::detail {

namespace {

struct ThreadJob {
    const std::function<bool()>* body;
};

void* thread_main(void* arg) {
    auto* job = static_cast<ThreadJob*>(arg);
    // On Linux a thread name is limited to 16 bytes including the terminator; "context_thread"
    // uses 15.
    pthread_setname_np(pthread_self(), kContextThreadName);
    (*job->body)();
    return nullptr;
}

std::string os_error_text(int code) {
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

std::optional<ThreadStartError> run_on_context_thread(const std::function<bool()>& body) {
    pthread_attr_t attributes;
    // The pthread functions return the error number instead of setting errno, so rc itself is
    // turned into text.
    if (const int rc = pthread_attr_init(&attributes); rc != 0) {
        return ThreadStartError{os_error_text(rc)};
    }
    struct AttributeGuard {
        pthread_attr_t* a;
        ~AttributeGuard() { pthread_attr_destroy(a); }
    } guard{&attributes};
    if (const int rc = pthread_attr_setstacksize(&attributes, kContextThreadStackSize); rc != 0) {
        return ThreadStartError{os_error_text(rc)};
    }
    ThreadJob job{&body};
    pthread_t thread;
    if (const int rc = pthread_create(&thread, &attributes, thread_main, &job); rc != 0) {
        return ThreadStartError{os_error_text(rc)};
    }
    // The body's bool result is not read here; run_context_thread detects a fault from its
    // still-empty result.
    pthread_join(thread, nullptr);
    return std::nullopt;
}

void report_fault(const std::exception_ptr& fault) {
    try {
        std::rethrow_exception(fault);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "thread '%s' failed: %s\n", kContextThreadName, e.what());
    } catch (...) {
        std::fprintf(stderr, "thread '%s' failed: unknown fault\n", kContextThreadName);
    }
}

}  // namespace lunavera::detail
