// NoticeService: the window's short notices ("Copied.", "Could not save …"), shown one at a
// time at the bottom of the panel by the NoticeArea the root view hosts.
//
// Views post through the provider container (noticeProvider). A notice stays kNoticeDuration;
// a newer one replaces it at once and gets the whole duration of its own. The text is plain:
// the area shows it as it is, never as rich text, since notices carry backend messages and file
// names. The timer is injectable (Schedule) so tests step a clock instead of waiting.
//
// Owned by the provider container; UI thread only.
#pragma once

#include "app/core/kit/observable.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace quillon {

inline constexpr std::chrono::milliseconds kNoticeDuration{4000};

class NoticeService {
public:
    // Runs `callback` once `delay` has passed (on the UI thread).
    using Schedule = std::function<void(std::chrono::milliseconds delay, std::function<void()> callback)>;

    // A single-shot Qt timer unless told otherwise. Not scaled with the time limits: it is how long
    // a person needs to read the notice, not a limit on any work.
    explicit NoticeService(Schedule schedule = {});
    ~NoticeService();
    NoticeService(const NoticeService&) = delete;
    NoticeService& operator=(const NoticeService&) = delete;

    // Shows `text` for kNoticeDuration, replacing any notice shown now. A blank text is ignored.
    void post(const QString& text);
    // Takes the notice down now.
    void clear();

    // The notice shown now, or none.
    const std::optional<QString>& current() const { return _current.value(); }
    [[nodiscard]] ListenerHandle listen(std::function<void(const std::optional<QString>&)> listener) {
        return _current.listen(std::move(listener));
    }

private:
    Schedule _schedule;
    Observable<std::optional<QString>> _current{std::nullopt};
    std::uint64_t _generation = 0;
    // Reaches timers that fire after the service is gone.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace quillon
