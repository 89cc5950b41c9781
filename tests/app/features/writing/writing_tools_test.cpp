/*
 * Pins the fixed list of writing tools: their order, which of them replace the selection, how an
 * id is looked up and which option values a tool starts with. The tests go through writingTools(),
 * writingToolById() and defaultOptionsFor(), and compare ids and option keys literally, so
 * renaming or reordering one fails here.
 */
#include "app/features/writing/writing_tools.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(WritingToolsTest, TenToolsInOrder) {
    const QStringList expected = {"qx_scientific_proofread", "qx_academic_polish", "qx_scientific_rewrite",
                                  "qx_argument_strengthener", "qx_paragraph_restructure", "qx_clarity_improver",
                                  "qx_abstract_writer", "qx_title_optimiser", "qx_journal_style_adapter",
                                  "qx_reviewer_response_drafter"};
    QStringList ids;
    // Collects the tools whose result does not replace the selection, in list order.
    QStringList commentary;
    for (const auto& tool : writingTools()) {
        ids << tool.id;
        if (!tool.replacesSelection) commentary << tool.id;
    }
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(commentary, (QStringList{"qx_argument_strengthener", "qx_title_optimiser", "qx_reviewer_response_drafter"}));
}

// The match is case-sensitive, and a null id is treated like an unknown one: the lookup falls back
// to the first tool instead of reporting a failure.
TEST(WritingToolsTest, LooksUpByExactIdElseTheFirstTool) {
    EXPECT_EQ(writingToolById(u"qx_abstract_writer").label, "Abstract Writer");
    for (const QString& other : {QStringLiteral("nope"), QString(), QStringLiteral("QX_ABSTRACT_WRITER")}) {
        EXPECT_EQ(writingToolById(other).id, "qx_scientific_proofread") << other.toStdString();
    }
}

TEST(WritingToolsTest, DefaultOptionsListOptionsThenTextInputs) {
    EXPECT_EQ(defaultOptionsFor(writingToolById(u"qx_abstract_writer")),
              (WritingOptionValues{{"abstract_style", "structured"}}));
    // Text inputs start as empty strings but still have an entry, so their keys are present from
    // the start.
    EXPECT_EQ(defaultOptionsFor(writingToolById(u"qx_reviewer_response_drafter")),
              (WritingOptionValues{{"reviewer_comments", ""}, {"revision_evidence", ""}}));
    EXPECT_EQ(defaultOptionsFor(writingToolById(u"qx_journal_style_adapter")),
              (WritingOptionValues{{"journal_guidelines", ""}}));
    for (const char* id : {"qx_scientific_proofread", "qx_academic_polish", "qx_scientific_rewrite",
                           "qx_argument_strengthener", "qx_paragraph_restructure", "qx_clarity_improver",
                           "qx_title_optimiser"}) {
        EXPECT_TRUE(defaultOptionsFor(writingToolById(QString::fromLatin1(id))).empty()) << id;
    }
    // The reference is used after this statement, so it relies on writingToolById returning a tool
    // that outlives the call.
    const WritingOption& style = writingToolById(u"qx_abstract_writer").options.front();
    EXPECT_EQ(style.choices, (QStringList{"structured", "unstructured"}));
    EXPECT_EQ(style.label, "Style");
}

// Changing one returned list must not reach the next caller's defaults.
TEST(WritingToolsTest, DefaultOptionsAreANewListEachTime) {
    auto options = defaultOptionsFor(writingToolById(u"qx_abstract_writer"));
    options.front().second = QStringLiteral("unstructured");
    EXPECT_EQ(defaultOptionsFor(writingToolById(u"qx_abstract_writer")).front().second, "structured");
}

}  // namespace
}  // namespace quillon
