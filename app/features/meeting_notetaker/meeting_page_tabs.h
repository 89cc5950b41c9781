// The tabs of the saved-meeting page and what each shows, copies and exports: the tab table
// (value, chip label, document app id, export kind), the Create table, the output a document tab
// shows, the notes view's lines and the plain text a tab copies.
//
// Pure functions over MeetingRecorderState; UI thread.
#pragma once

#include "app/features/meeting_notetaker/meeting_recorder_state.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillon {

struct MeetingTab {
    QString value;
    QString label;
    // Empty for the transcript and the notes.
    QString appId;
    QString exportKind;
};

struct MeetingCreateEntry {
    QString shortName;
    QString appId;
    QString tab;
};

// The eight tabs in the order of the tab row.
const std::vector<MeetingTab>& meetingTabs();
// The tab of `value`; any unknown value reads as "Transcript".
const MeetingTab& meetingTab(const QString& value);
// The six documents in the order of the Create menu.
const std::vector<MeetingCreateEntry>& meetingCreateEntries();
// The Create row of a document app id (the first row for an unknown id).
const MeetingCreateEntry& meetingCreateEntry(const QString& appId);

// The output of `appId` with the highest version, the first of equal versions; none when none.
std::optional<MeetingOutput> latestMeetingOutput(const MeetingRecorderState& state, const QString& appId);

// The notes view's lines below the summary, capped per list.
QStringList meetingNotesLines(const LiveNotes& notes);

// What Copy puts on the clipboard for the state's tab, untrimmed.
QString meetingTabText(const MeetingRecorderState& state);

}  // namespace quillon
