/*
 * Holds the office assistant's fixed tables and answers lookups on them by id. Each table is a
 * local static, built on the first call and then handed out by const reference. The lookups for a
 * single field go through the two find functions and differ in their answer to an unknown id: a
 * fallback icon or hint, an empty detail, or no context type.
 */
#include "app/features/office/office_tools.h"

#include "app/core/kit/tool_rows.h"

namespace quillon {

// Rows are filled by position and must follow the field order of OfficeTool. Most fields are
// strings, so two swapped ones would still compile. The closing empty string is the context type.
const std::vector<OfficeTool>& emailTools() {
    // C++ initialises a local static once even when several threads make the first call together,
    // which lets any thread ask for the table.
    static const std::vector<OfficeTool> tools = {
        // id, label, detail, hint, icon
        {QStringLiteral("email_draft"), QStringLiteral("New email from notes"), QStringLiteral("A new email from your notes"),
         QStringLiteral("Turns the selected notes into a new email."), Icon::editOutlined, QString()},
        {QStringLiteral("email_reply"), QStringLiteral("Reply to this message"),
         QStringLiteral("Your reply, covering each point"),
         QStringLiteral("Writes your reply to the sender and answers each point. Use the notes box to say what you "
                        "agree to or want to ask."),
         Icon::replyOutlined, QString()},
        {QStringLiteral("email_summarize"), QStringLiteral("Shorten this thread"),
         QStringLiteral("A shorter version of the thread"), QStringLiteral("Shortens the selected thread."),
         Icon::shortText, QString()},
        {QStringLiteral("email_extract"), QStringLiteral("List questions and requests"),
         QStringLiteral("Questions and requests in the text"),
         QStringLiteral("Lists questions and requests that are in the text."), Icon::checklistOutlined, QString()},
        {QStringLiteral("email_reminder"), QStringLiteral("Polite reminder"), QStringLiteral("A polite nudge from your notes"),
         QStringLiteral("Writes a reminder from the notes you selected."), Icon::notificationsNone, QString()},
        {QStringLiteral("email_tone"), QStringLiteral("Change the tone"), QStringLiteral("Diplomatic, concise, or formal"),
         QStringLiteral("Rewrites the text as diplomatic, concise, or formal."), Icon::tune, QString()},
    };
    return tools;
}

// The empty fourth string is the hint; the last one is the context type, so "meeting_agenda" works
// from "agenda".
const std::vector<OfficeTool>& meetingTools() {
    static const std::vector<OfficeTool> tools = {
        // id, label, detail, (no hint), icon, context type
        {QStringLiteral("meeting_notes"), QStringLiteral("Minutes"), QStringLiteral("Discussion, decisions, and actions"),
         QString(), Icon::notesOutlined, QStringLiteral("combined_context")},
        {QStringLiteral("meeting_agenda"), QStringLiteral("Agenda"), QStringLiteral("Topics to cover"), QString(),
         Icon::eventNoteOutlined, QStringLiteral("agenda")},
        {QStringLiteral("meeting_decisions"), QStringLiteral("Decisions and actions"), QStringLiteral("What was agreed"),
         QString(), Icon::ruleOutlined, QStringLiteral("full_transcript")},
        {QStringLiteral("meeting_actions"), QStringLiteral("Action register"), QStringLiteral("Who does what, and by when"),
         QString(), Icon::taskAltOutlined, QStringLiteral("full_transcript")},
        {QStringLiteral("meeting_followup"), QStringLiteral("Follow-up draft"),
         QStringLiteral("A note you can send afterwards"), QString(), Icon::forwardToInboxOutlined,
         QStringLiteral("actions")},
        {QStringLiteral("meeting_briefing"), QStringLiteral("Briefing"), QStringLiteral("A short brief before the meeting"),
         QString(), Icon::articleOutlined, QStringLiteral("combined_context")},
    };
    return tools;
}

// An id of the other table gives null here as well, so callers test the pointer before they read
// the row.
const OfficeTool* findEmailTool(QStringView id) { return findToolRow(emailTools(), id); }
const OfficeTool* findMeetingTool(QStringView id) { return findToolRow(meetingTools(), id); }

// The e-mail table would win if an id stood in both. "email_tone" gives Icon::tune.
Icon officeToolIcon(QStringView id) {
    if (const OfficeTool* tool = findEmailTool(id)) return tool->icon;
    if (const OfficeTool* tool = findMeetingTool(id)) return tool->icon;
    return kFallbackOfficeIcon;
}

// A meeting tool's id counts as unknown here and gives an empty string.
QString emailToolDetail(QStringView id) {
    const OfficeTool* tool = findEmailTool(id);
    return tool ? tool->detail : QString();
}

QString meetingToolDetail(QStringView id) {
    const OfficeTool* tool = findMeetingTool(id);
    return tool ? tool->detail : QString();
}

// The fallback also answers for meeting tool ids, since only the e-mail table is searched.
QString emailToolHint(QStringView id) {
    const OfficeTool* tool = findEmailTool(id);
    return tool ? tool->hint : QString::fromUtf8(kFallbackOfficeHint);
}

// None keeps an unknown id apart from a row's own text: "meeting_followup" gives "actions",
// "email_draft" gives none.
std::optional<QString> meetingContextType(QStringView id) {
    const OfficeTool* tool = findMeetingTool(id);
    return tool ? std::optional(tool->contextType) : std::nullopt;
}

// kDefaultEmailStyle has to match a value here, not a label; "formal" is the third row, so the
// default is not the first entry.
const std::vector<OfficeChoice>& emailStyles() {
    static const std::vector<OfficeChoice> styles = {
        {QStringLiteral("Diplomatic"), QStringLiteral("diplomatic")},
        {QStringLiteral("Concise"), QStringLiteral("concise")},
        {QStringLiteral("Formal"), QStringLiteral("formal")},
    };
    return styles;
}

// kDefaultExportFormat names the first row by its value, "docx"; the two must change together.
const std::vector<OfficeChoice>& officeExportFormats() {
    static const std::vector<OfficeChoice> formats = {
        {QStringLiteral("Word"), QStringLiteral("docx")},
        {QStringLiteral("PDF"), QStringLiteral("pdf")},
        {QStringLiteral("CSV"), QStringLiteral("csv")},
    };
    return formats;
}

}  // namespace quillon
