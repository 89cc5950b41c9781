/*
 * Keeps the process-wide time-limit scale and runs detached tasks so that their exceptions end
 * here. The scale is read when a limit is computed, so changing it leaves earlier results alone. A
 * detached task's failure goes to the caller's reporter or, without one, to reportDetachedError.
 */
#include "app/core/kit/async.h"

#include <atomic>
#include <cmath>
#include <cstdio>

namespace quillon {

namespace {
std::atomic<double> gTimeLimitScale{1.0};
}

void setTimeLimitScale(double scale) {
    // Zero, negative, infinite and NaN scales fall back to 1.0.
    gTimeLimitScale.store(std::isfinite(scale) && scale > 0 ? scale : 1.0);
}

double timeLimitScale() { return gTimeLimitScale.load(); }

std::chrono::milliseconds scaledLimit(std::chrono::milliseconds limit) {
    const double scaled = static_cast<double>(limit.count()) * timeLimitScale();
    // At least 1 ms: 20 ms at scale 0.01 rounds to 0 and becomes 1.
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(scaled)));
}

std::string describeException(std::exception_ptr error) {
    if (!error) {
        return "no exception";
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

void reportDetachedError(std::exception_ptr error) {
#ifndef NDEBUG
    std::fprintf(stderr, "quillon: detached task failed: %s\n", describeException(error).c_str());
#else
    (void)error;
#endif
}

namespace {
QCoro::Task<> guarded(QCoro::Task<> task, ErrorReporter onError) {
    try {
        co_await std::move(task);
    } catch (...) {
        auto error = std::current_exception();
        try {
            if (onError) {
                onError(error);
            } else {
                reportDetachedError(error);
            }
        } catch (...) {
            // A reporter that throws must not take the event loop down with it.
        }
    }
}
}  // namespace

void runDetached(QCoro::Task<> task, ErrorReporter onError) {
    // The discarded Task does not stop the coroutine, whose frame lives until it finishes.
    guarded(std::move(task), std::move(onError));
}

}  // namespace quillon
