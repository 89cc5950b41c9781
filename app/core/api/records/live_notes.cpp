/*
 * Builds a meeting's notes by filtering the JSON instead of rejecting it. fromJson first settles
 * which object holds the content, then textList and objectList each pull one list out of it
 * through listMember, skipping elements of the wrong kind. A bad element therefore costs only
 * itself, and a bad list leaves the other members intact.
 */
#include "app/core/api/records/live_notes.h"

#include "app/core/api/records/meeting_record_reading.h"
#include "app/core/kit/text.h"

namespace quillon {

namespace {

// The result points into `object` and lives only as long as it does; null stands for a missing
// member and a wrong type alike.
const Json* memberOfType(const Json& object, std::string_view key, Json::value_t type) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it != object.end() && it->type() == type ? &*it : nullptr;
}

const Json* listMember(const Json& object, std::string_view key) {
    return memberOfType(object, key, Json::value_t::array);
}

QStringList textList(const Json& object, std::string_view key) {
    QStringList items;
    const Json* list = listMember(object, key);
    if (!list) return items;
    for (const Json& element : *list) {
        // A null, object or list element is no text the user wrote; it would list as "null" or
        // as JSON.
        if (element.is_null() || element.is_object() || element.is_array() || element.is_binary()) continue;
        QString text = toQString(jsonTextForm(element));
        // Blankness only decides whether an element is kept: " budget " goes in with its spaces.
        if (!isBlank(text)) items.append(std::move(text));
    }
    return items;
}

std::vector<Json> objectList(const Json& object, std::string_view key) {
    std::vector<Json> items;
    const Json* list = listMember(object, key);
    if (!list) return items;
    for (const Json& element : *list) {
        // Copies the element, so the notes do not depend on the parsed reply afterwards.
        if (element.is_object()) items.push_back(element);
    }
    return items;
}

}  // namespace

LiveNotes LiveNotes::fromJson(const Json& object) {
    const Json* nested = memberOfType(object, "content", Json::value_t::object);
    // Without a nested object, content and object are the same value, and flat notes go through
    // the same reads below.
    const Json& content = nested ? *nested : object;
    LiveNotes notes;
    notes.id = meetingTextOr(object, "id", QString());
    notes.summary = meetingTextOr(content, "summary", QString());
    notes.topics = textList(content, "topics");
    notes.keyPoints = textList(content, "key_points");
    notes.decisions = objectList(content, "decisions");
    notes.actions = objectList(content, "actions");
    notes.questions = textList(content, "questions");
    // Either level can clear the flag: true in the content with false outside still reads as
    // reviewed. A missing member, null, 0 or the text "false" clears nothing.
    notes.provisional = !isExactly(content, "provisional", false) && !isExactly(object, "provisional", false);
    return notes;
}

}  // namespace quillon
