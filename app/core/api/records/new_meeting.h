// NewMeeting: what the note-taker sends to create the meeting it is about to record: the title,
// participants and agenda as typed (already trimmed), the language and audio source codes, the
// keep-audio choice and, when given, the scheduled time as UTC ISO text. Consent is always
// acknowledged: the recorder creates no meeting without it.
//
// A plain value; the meeting recorder makes it and MeetingsApi::createMeeting sends it. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <QString>

#include <optional>
#include <string>

namespace quillon {

struct NewMeeting {
    QString title = QString();
    QString participants = QString();
    QString agenda = QString();
    QString language = QString();
    QString audioSource = QString();
    bool keepAudio = false;
    std::optional<std::string> scheduledFor = std::nullopt;

    // The request body: every member under its backend name, "consent_acknowledged": true, and
    // "scheduled_for" only when set.
    Json toJson() const;
};

}  // namespace quillon
