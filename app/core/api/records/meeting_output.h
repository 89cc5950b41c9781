// MeetingOutput: a document the backend generated from a meeting (minutes, a follow-up e-mail,
// …): which personal app or tool made it, its text in the formatted-output mark-up, whether
// the meeting changed since (stale), and its version.
//
// An immutable value, made by fromJson; the saved-meeting page shows it. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <QString>

namespace quillon {

struct MeetingOutput {
    QString id = QString();
    QString appId = QString();
    QString content = QString();
    bool stale = false;
    int version = 1;

    // From one output object: `id`, `app_id`, `content` as text (see MeetingSummary for text
    // forms), `stale` only when exactly true, `version` a number truncated and kept within the
    // int range, else 1. Never throws.
    static MeetingOutput fromJson(const Json& object);

    bool operator==(const MeetingOutput&) const = default;
};

}  // namespace quillon
