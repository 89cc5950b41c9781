/*
 * Checks the texts that three groups of tool ids, writing, email and meeting, give for an action's
 * verb and for its busy state, and the run label of a personal tool. The id groups share one
 * parameterised test: each row carries a pair of lookup functions with an id and the two texts
 * expected, so a new id needs only a new row. Each group also has rows for ids it doesn't know,
 * which pin its fallback texts. Personal labels have a test of their own, because there the input
 * is the label itself.
 */
#include "app/features/floating_ui/widgets/overlay/action_labels.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// The two function pointers let a single test body serve all three groups. They must belong to the
// same group, since both are called with the same id.
struct LabelCase {
    QString (*label)(const QString&);
    QString (*busy)(const QString&);
    const char* id;
    const char* expectedLabel;
    const char* expectedBusy;
};

class ActionLabelsTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ActionLabelsTest, VerbAndBusyTextByExactId) {
    const LabelCase& c = GetParam();
    // The id is streamed into the failure message because the rows have no names of their own, and
    // gtest would identify them only by index.
    EXPECT_EQ(c.label(QString::fromUtf8(c.id)), QString::fromUtf8(c.expectedLabel)) << c.id;
    EXPECT_EQ(c.busy(QString::fromUtf8(c.id)), QString::fromUtf8(c.expectedBusy)) << c.id;
}

// Short names keep each row on one line. Taking the address with auto works only while the
// function has a single overload.
constexpr auto W = &ActionLabels::writing;
constexpr auto WB = &ActionLabels::writingBusy;
constexpr auto E = &ActionLabels::email;
constexpr auto EB = &ActionLabels::emailBusy;
constexpr auto M = &ActionLabels::meeting;
constexpr auto MB = &ActionLabels::meetingBusy;

// The last three rows fix exact matching: an id in capitals, one with a leading space and an empty
// one all get the fallback pair, so the lookup must neither trim nor fold case.
INSTANTIATE_TEST_SUITE_P(
    Writing, ActionLabelsTest,
    ::testing::Values(LabelCase{W, WB, "qx_scientific_proofread", "Proofread", "Proofreading"},
                      LabelCase{W, WB, "qx_academic_polish", "Polish", "Polishing"},
                      LabelCase{W, WB, "qx_scientific_rewrite", "Rewrite", "Rewriting"},
                      LabelCase{W, WB, "qx_argument_strengthener", "Strengthen argument", "Analysing argument"},
                      LabelCase{W, WB, "qx_paragraph_restructure", "Restructure", "Restructuring"},
                      LabelCase{W, WB, "qx_clarity_improver", "Improve clarity", "Improving clarity"},
                      LabelCase{W, WB, "qx_abstract_writer", "Write abstract", "Drafting abstract"},
                      LabelCase{W, WB, "qx_title_optimiser", "Optimise titles", "Optimising titles"},
                      LabelCase{W, WB, "qx_journal_style_adapter", "Adapt style", "Adapting style"},
                      LabelCase{W, WB, "qx_reviewer_response_drafter", "Draft response", "Drafting response"},
                      LabelCase{W, WB, "QX_SCIENTIFIC_PROOFREAD", "Improve text", "Working on it"},
                      LabelCase{W, WB, " qx_academic_polish", "Improve text", "Working on it"},
                      LabelCase{W, WB, "", "Improve text", "Working on it"}));

// The fallback here equals the texts of email_draft. The id is spelt with a z although the label
// shown has an s, so email_summarise counts as unknown and gives "Write draft".
INSTANTIATE_TEST_SUITE_P(
    Email, ActionLabelsTest,
    ::testing::Values(LabelCase{E, EB, "email_extract", "Find items", "Finding items"},
                      LabelCase{E, EB, "email_summarize", "Summarise", "Summarising"},
                      LabelCase{E, EB, "email_tone", "Change tone", "Adjusting tone"},
                      LabelCase{E, EB, "email_reminder", "Write reminder", "Writing reminder"},
                      LabelCase{E, EB, "email_reply", "Write reply", "Writing reply"},
                      LabelCase{E, EB, "email_draft", "Write draft", "Writing draft"},
                      LabelCase{E, EB, "email_summarise", "Write draft", "Writing draft"},
                      LabelCase{E, EB, "", "Write draft", "Writing draft"}));

// Unknown ids get "Create notes" with the general "Working on it", a pair that no known meeting id
// uses.
INSTANTIATE_TEST_SUITE_P(
    Meeting, ActionLabelsTest,
    ::testing::Values(LabelCase{M, MB, "meeting_notes", "Write minutes", "Writing minutes"},
                      LabelCase{M, MB, "meeting_agenda", "Draft agenda", "Drafting agenda"},
                      LabelCase{M, MB, "meeting_decisions", "List decisions", "Listing decisions"},
                      LabelCase{M, MB, "meeting_actions", "Build register", "Building register"},
                      LabelCase{M, MB, "meeting_followup", "Draft follow-up", "Drafting follow-up"},
                      LabelCase{M, MB, "meeting_briefing", "Write briefing", "Writing briefing"},
                      LabelCase{M, MB, "meeting_summary", "Create notes", "Working on it"},
                      LabelCase{M, MB, "Meeting_Notes", "Create notes", "Working on it"}));

struct PersonalCase {
    QString runLabel;
    QString expected;
};

class PersonalLabelTest : public ::testing::TestWithParam<PersonalCase> {};

TEST_P(PersonalLabelTest, UserLabelUnchangedUnlessBlank) {
    EXPECT_EQ(ActionLabels::personal(GetParam().runLabel), GetParam().expected);
}

// Blankness is tested on the trimmed label, but a label with text is returned with its spaces, as
// " Translate " shows. U+FEFF isn't white space to QString::trimmed, so that call alone would not
// turn the last row into "Run tool".
INSTANTIATE_TEST_SUITE_P(Personal, PersonalLabelTest,
                         ::testing::Values(PersonalCase{"Translate", "Translate"},
                                           PersonalCase{" Translate ", " Translate "},
                                           PersonalCase{"   ", "Run tool"}, PersonalCase{"", "Run tool"},
                                           PersonalCase{QStringLiteral("\u00a0\t\n"), "Run tool"},
                                           PersonalCase{QStringLiteral("\ufeff"), "Run tool"}));

}  // namespace
}  // namespace quillon
