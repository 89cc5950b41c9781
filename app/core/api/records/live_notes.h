// LiveNotes: the notes of a meeting that the backend writes during and after it: a summary,
// topics, key points, decisions, action items and open questions, and whether they are still a
// draft the user has not marked reviewed.
//
// An immutable value. A default-made LiveNotes is the empty notes (no id, no summary, every
// list empty, provisional), which the recorder uses wherever notes are reset or missing.
// Decisions and actions stay as the backend's objects: the views read `text` and `status` of a
// decision and `text` and `owner` of an action. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quillon {

struct LiveNotes {
    QString id = QString();
    QString summary = QString();
    QStringList topics = {};
    QStringList keyPoints = {};
    std::vector<Json> decisions = {};
    std::vector<Json> actions = {};
    QStringList questions = {};
    bool provisional = true;

    // From one notes object. The content is its `content` member when that is an object, else
    // the object itself; the id always comes from the outer object. Text lists keep the text
    // form of each element as it is and drop the blank ones (and nulls, objects and lists);
    // decisions and actions keep only their object elements; anything but a list reads as an
    // empty list. The notes are reviewed (not provisional) when `provisional` is exactly false
    // in the content, or failing that in the outer object. Never throws.
    static LiveNotes fromJson(const Json& object);

    bool operator==(const LiveNotes&) const = default;
};

}  // namespace quillon
