/*
 * Keeps one current notice: post publishes a text and starts a timer carrying its ticket, and both
 * post and clear advance _generation, which turns earlier timers into no-ops.
 */
#include "app/features/floating_ui/notice_service.h"

#include <QTimer>

#include <memory>

namespace quillon {

NoticeService::NoticeService(Schedule schedule) : _schedule(std::move(schedule)) {
    if (!_schedule) {
        _schedule = [](std::chrono::milliseconds delay, std::function<void()> callback) {
            QTimer::singleShot(delay, std::move(callback));
        };
    }
}

NoticeService::~NoticeService() = default;

void NoticeService::post(const QString& text) {
    if (text.trimmed().isEmpty()) return;
    const std::uint64_t ticket = ++_generation;
    _current.set(text);
    _schedule(kNoticeDuration, [this, ticket, alive = std::weak_ptr<bool>(_alive)] {
        // Only the timer of the notice shown now takes it down.
        if (alive.expired() || ticket != _generation) return;
        _current.set(std::nullopt);
    });
}

void NoticeService::clear() {
    ++_generation;
    if (_current.value()) _current.set(std::nullopt);
}

}  // namespace quillon
