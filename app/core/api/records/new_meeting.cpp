/*
 * Builds the create request, writing texts even when they are empty, so the scheduled time is the
 * one member that may be absent.
 */
#include "app/core/api/records/new_meeting.h"

namespace quillon {

Json NewMeeting::toJson() const {
    Json body = Json::object();
    body["title"] = toUtf8(title);
    body["participants"] = toUtf8(participants);
    body["agenda"] = toUtf8(agenda);
    body["language"] = toUtf8(language);
    body["audio_source"] = toUtf8(audioSource);
    body["consent_acknowledged"] = true;
    body["keep_audio"] = keepAudio;
    // An unset time leaves the key out instead of sending null.
    if (scheduledFor) body["scheduled_for"] = *scheduledFor;
    return body;
}

}  // namespace quillon
