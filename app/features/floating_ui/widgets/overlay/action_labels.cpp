/*
 * Turns a tool id into the words for its run button or its running state. Each tool family has a
 * constant table, whose rows pair an id with both texts, and a separate fallback row. The id
 * functions all go through one lookup, which compares UTF-8 bytes and returns a row; the caller
 * then picks the label or the busy text from it. Personal tools skip the tables and use the text
 * they are given.
 */
#include "app/features/floating_ui/widgets/overlay/action_labels.h"

#include "app/core/kit/text.h"

#include <array>
#include <string_view>

namespace quillon {

namespace {

// The views point at string literals, so rows can be constants and handed out by reference without
// owning any text.
struct LabelRow {
    std::string_view id;
    std::string_view label;
    std::string_view busy;
};

// The array size is deduced from the rows, so a tool is added by adding a row; ids should stay
// unique because the first match wins.
constexpr std::array kWriting{
    LabelRow{"qx_scientific_proofread", "Proofread", "Proofreading"},
    LabelRow{"qx_academic_polish", "Polish", "Polishing"},
    LabelRow{"qx_scientific_rewrite", "Rewrite", "Rewriting"},
    LabelRow{"qx_argument_strengthener", "Strengthen argument", "Analysing argument"},
    LabelRow{"qx_paragraph_restructure", "Restructure", "Restructuring"},
    LabelRow{"qx_clarity_improver", "Improve clarity", "Improving clarity"},
    LabelRow{"qx_abstract_writer", "Write abstract", "Drafting abstract"},
    LabelRow{"qx_title_optimiser", "Optimise titles", "Optimising titles"},
    LabelRow{"qx_journal_style_adapter", "Adapt style", "Adapting style"},
    LabelRow{"qx_reviewer_response_drafter", "Draft response", "Drafting response"},
};
// Kept outside the table, so its id is never compared and it is reached just when the search finds
// nothing.
constexpr LabelRow kWritingOther{"", "Improve text", "Working on it"};

// The correspondence id of the summary tool is spelled with a z; it is matched as written.
constexpr std::array kEmail{
    LabelRow{"email_extract", "Find items", "Finding items"},
    LabelRow{"email_summarize", "Summarise", "Summarising"},
    LabelRow{"email_tone", "Change tone", "Adjusting tone"},
    LabelRow{"email_reminder", "Write reminder", "Writing reminder"},
    LabelRow{"email_reply", "Write reply", "Writing reply"},
};
// The drafting tool falls here too.
constexpr LabelRow kEmailOther{"", "Write draft", "Writing draft"};

constexpr std::array kMeeting{
    LabelRow{"meeting_notes", "Write minutes", "Writing minutes"},
    LabelRow{"meeting_agenda", "Draft agenda", "Drafting agenda"},
    LabelRow{"meeting_decisions", "List decisions", "Listing decisions"},
    LabelRow{"meeting_actions", "Build register", "Building register"},
    LabelRow{"meeting_followup", "Draft follow-up", "Drafting follow-up"},
    LabelRow{"meeting_briefing", "Write briefing", "Writing briefing"},
};
constexpr LabelRow kMeetingOther{"", "Create notes", "Working on it"};

// The size is a template parameter because the tables differ in length. The returned reference
// stays valid because both the table rows and the fallback are namespace constants.
template <std::size_t N>
const LabelRow& rowFor(const std::array<LabelRow, N>& table, const LabelRow& other, const QString& id) {
    // The bytes need a named variable: the view below points into them, and a temporary would be
    // gone before the loop reads it.
    const QByteArray utf8 = id.toUtf8();
    const std::string_view key(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    for (const LabelRow& row : table) {
        if (row.id == key) return row;
    }
    return other;
}

// The length is passed along because a string view carries no promise of a closing null.
QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

}  // namespace

QString ActionLabels::writing(const QString& toolId) {
    return text(rowFor(kWriting, kWritingOther, toolId).label);
}

QString ActionLabels::writingBusy(const QString& toolId) {
    return text(rowFor(kWriting, kWritingOther, toolId).busy);
}

QString ActionLabels::email(const QString& toolId) {
    return text(rowFor(kEmail, kEmailOther, toolId).label);
}

// The busy text is stored rather than built from the label, and the two may use different verbs:
// email_tone has "Change tone" but gives "Adjusting tone" here.
QString ActionLabels::emailBusy(const QString& toolId) {
    return text(rowFor(kEmail, kEmailOther, toolId).busy);
}

QString ActionLabels::meeting(const QString& toolId) {
    return text(rowFor(kMeeting, kMeetingOther, toolId).label);
}

QString ActionLabels::meetingBusy(const QString& toolId) {
    return text(rowFor(kMeeting, kMeetingOther, toolId).busy);
}

QString ActionLabels::personal(const QString& runLabel) {
    return isBlank(runLabel) ? QStringLiteral("Run tool") : runLabel;
}

}  // namespace quillon
