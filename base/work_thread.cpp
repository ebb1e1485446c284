/*
 * Runs a job on a second thread while the caller waits on an eventfd, which the worker writes to
 * as its last act. Joining then makes the worker's stored exception ready to be rethrown here.
 */
#include "base/work_thread.h"

#include <cstdint>
#include <exception>
#include <sys/eventfd.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "base/descriptor.h"

void runOnThreadOfItsOwn(const std::function<void()>& work, const std::function<void(int)>& waitUntilReadable) {
    const Descriptor finished(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (finished.get() < 0) return work();
    std::exception_ptr failure;
    std::thread worker;
    try {
        worker = std::thread([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            const uint64_t one = 1;
            // Cannot fail: the counter is far from full.
            [[maybe_unused]] const ssize_t written = ::write(finished.get(), &one, sizeof one);
        });
    } catch (const std::system_error&) {
        // No thread to be had, under a limit on processes.
        return work();
    }
    try {
        waitUntilReadable(finished.get());
    } catch (...) {
        // The worker refers to this frame's locals, so it must end before they go.
        worker.join();
        throw;
    }
    worker.join();
    if (failure) std::rethrow_exception(failure);
}
