/*
 * Holds the fixed tables behind the saved-meeting page and turns a recorder state into the text to
 * show or copy. A tab value leads to a row, the row's appId to the newest matching output, and a
 * row without an appId to the notes or the transcript. Nothing is kept between calls except the
 * two tables, which are built on first use and never change, so callers may hold the references
 * they get.
 */
#include "app/features/meeting_notetaker/meeting_page_tabs.h"

#include "app/core/kit/json.h"

#include <algorithm>

namespace quillon {

namespace {

// These caps shorten only the notes view; meetingTabText copies the key points, decisions and
// actions in full.
constexpr int kMaxTopics = 4;
constexpr int kMaxKeyPoints = 6;
constexpr int kMaxDecisions = 4;
constexpr int kMaxActions = 4;
constexpr int kMaxQuestions = 4;

// A member in its text form; empty when missing or null.
QString memberText(const Json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    return toQString(jsonTextForm(*it));
}

}  // namespace

const std::vector<MeetingTab>& meetingTabs() {
    static const std::vector<MeetingTab> tabs = {
        {"Transcript", "Transcript", "", "transcript"},
        {"AI Notes", "Notes", "", "transcript"},
        {"Minutes", "Minutes", "meeting_notes", "meeting_notes"},
        {"Decisions & Actions", "Decisions", "meeting_decisions", "meeting_decisions"},
        {"Action Register", "Actions", "meeting_actions", "meeting_actions"},
        {"Agenda", "Agenda", "meeting_agenda", "meeting_agenda"},
        {"Follow-up Draft", "Follow-up", "meeting_followup", "meeting_followup"},
        {"Meeting Briefing", "Briefing", "meeting_briefing", "meeting_briefing"},
    };
    return tabs;
}

const MeetingTab& meetingTab(const QString& value) {
    const auto& tabs = meetingTabs();
    // The match is exact and on value, not on the chip label: "Notes" finds nothing and gives the
    // first row, while "AI Notes" is found.
    const auto it = std::ranges::find(tabs, value, &MeetingTab::value);
    return it == tabs.end() ? tabs.front() : *it;
}

const std::vector<MeetingCreateEntry>& meetingCreateEntries() {
    static const std::vector<MeetingCreateEntry> entries = {
        {"Agenda", "meeting_agenda", "Agenda"},
        {"Minutes", "meeting_notes", "Minutes"},
        {"Decisions", "meeting_decisions", "Decisions & Actions"},
        {"Actions", "meeting_actions", "Action Register"},
        {"Follow-up", "meeting_followup", "Follow-up Draft"},
        {"Briefing", "meeting_briefing", "Meeting Briefing"},
    };
    return entries;
}

const MeetingCreateEntry& meetingCreateEntry(const QString& appId) {
    const auto& entries = meetingCreateEntries();
    const auto it = std::ranges::find(entries, appId, &MeetingCreateEntry::appId);
    return it == entries.end() ? entries.front() : *it;
}

std::optional<MeetingOutput> latestMeetingOutput(const MeetingRecorderState& state, const QString& appId) {
    std::optional<MeetingOutput> best;
    for (const MeetingOutput& output : state.outputs) {
        if (output.appId != appId) continue;
        // The strict comparison keeps the earlier of equals: versions 1, 3, 3 give the first 3.
        // The output is copied, so the result does not depend on the state afterwards.
        if (!best || output.version > best->version) best = output;
    }
    return best;
}

QStringList meetingNotesLines(const LiveNotes& notes) {
    QStringList lines;
    if (notes.provisional) lines.append(QStringLiteral("Draft until you mark them reviewed."));
    for (const QString& topic : notes.topics.mid(0, kMaxTopics)) lines.append(QStringLiteral("Topic: ") + topic);
    for (const QString& point : notes.keyPoints.mid(0, kMaxKeyPoints)) lines.append(QStringLiteral("• ") + point);
    for (std::size_t i = 0; i < notes.decisions.size() && i < kMaxDecisions; ++i) {
        const Json& decision = notes.decisions[i];
        QString status = memberText(decision, "status");
        // memberText gives an empty text for a missing status, so the member itself is tested; a
        // status that is present keeps its own text. contains comes first, so the lookup is made
        // only for a key that exists.
        if (!decision.contains("status") || decision["status"].is_null()) status = QStringLiteral("proposal");
        lines.append(QStringLiteral("Decision (") + status + QStringLiteral("): ") + memberText(decision, "text"));
    }
    for (std::size_t i = 0; i < notes.actions.size() && i < kMaxActions; ++i) {
        const Json& action = notes.actions[i];
        QString line = QStringLiteral("Action: ") + memberText(action, "text");
        const QString owner = memberText(action, "owner");
        if (!owner.isEmpty()) line += QStringLiteral(" · ") + owner;
        lines.append(line);
    }
    for (const QString& question : notes.questions.mid(0, kMaxQuestions)) {
        lines.append(QStringLiteral("Question: ") + question);
    }
    return lines;
}

QString meetingTabText(const MeetingRecorderState& state) {
    const MeetingTab& tab = meetingTab(state.tab);
    // Tested by value before appId, because the notes and the transcript both have an empty appId.
    if (tab.value == QLatin1String("AI Notes")) {
        QStringList parts{state.notes.summary};
        parts += state.notes.keyPoints;
        for (const Json& decision : state.notes.decisions) parts.append(memberText(decision, "text"));
        for (const Json& action : state.notes.actions) parts.append(memberText(action, "text"));
        // Trimming serves the test only: blank parts leave no empty lines, and the others keep
        // their own spaces.
        parts.removeIf([](const QString& part) { return part.trimmed().isEmpty(); });
        return parts.join(u'\n');
    }
    if (!tab.appId.isEmpty()) {
        const std::optional<MeetingOutput> output = latestMeetingOutput(state, tab.appId);
        // A tab whose document has not been generated copies as an empty text.
        return output ? output->content : QString();
    }
    QStringList lines;
    for (const TranscriptLine& line : state.lines) {
        lines.append(line.stamp() + u' ' + line.speakerLabel + QStringLiteral(": ") + line.text);
    }
    return lines.join(u'\n');
}

}  // namespace quillon
