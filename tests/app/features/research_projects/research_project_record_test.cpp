// Reading project records: the lines of the Docs, Notes and Tasks tabs and the
// History names, with members missing, null or of another type.
#include "app/core/api/records/research_project_record.h"
#include "app/core/api/records/research_tool_run.h"
#include "app/features/research_projects/project_tool_catalog.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// One row of the table below: a record as JSON text, the function that turns it into a line, and
// the line expected. The plain function pointer lets documentLine, noteLine, taskLine and
// milestoneLine share one test body.
struct LineCase {
    const char* record;
    QString (*line)(const Json&);
    const char* expected;
};

class RecordLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(RecordLineTest, ShowsTheMembersOrTheirDefaults) {
    const LineCase& c = GetParam();
    // The expected text is read as UTF-8 because the rows hold a bullet outside ASCII. The record
    // is streamed so that a failure shows which JSON caused it.
    EXPECT_EQ(c.line(parseJson(c.record)), QString::fromUtf8(c.expected)) << c.record;
}

// An empty filename counts like a missing one and becomes "(unnamed)", and a null version drops
// the whole "(v…)" part instead of leaving empty brackets. A missing status likewise takes its
// brackets with it: "• Fix", not "• [] Fix".
INSTANTIATE_TEST_SUITE_P(
    Lines, RecordLineTest,
    ::testing::Values(
        LineCase{R"({"kind": "paper", "filename": "a.pdf", "version": 2})", documentLine, "• paper: a.pdf (v2)"},
        LineCase{R"({"kind": null, "filename": "", "version": null})", documentLine, "• document: (unnamed)"},
        LineCase{R"({})", documentLine, "• document: (unnamed)"},
        LineCase{R"({"title": "Idea", "content": "Text"})", noteLine, "Idea: Text"},
        LineCase{R"({"title": null, "content": "Text"})", noteLine, "Note: Text"},
        LineCase{R"({"status": "pending", "title": "Fix"})", taskLine, "• [pending] Fix"},
        LineCase{R"({"title": "Fix"})", taskLine, "• Fix"},
        LineCase{R"({"due_label": "Month 1", "title": "Agree", "status": "done"})", milestoneLine,
                 "• Month 1: Agree (done)"},
        LineCase{R"({"due_label": "Month 1", "title": "Agree"})", milestoneLine, "• Month 1: Agree"}));

TEST(RecordReadingTest, ListsKeepOnlyObjectsAndNullCountsAsMissing) {
    // Of the four notes only the two objects survive. An object or a null where a list belongs
    // gives an empty list, not an error.
    const Json project =
        parseJson(R"({"notes": [{"title": "a"}, 1, null, {"title": "b"}], "tasks": {"x": 1}, "documents": null})");
    EXPECT_EQ(recordList(project, "notes").size(), 2u);
    EXPECT_TRUE(recordList(project, "tasks").empty());
    EXPECT_TRUE(recordList(project, "documents").empty());
    // Here the record itself is no object, so the lookup has to cope before it reaches the member.
    EXPECT_TRUE(recordList(Json("text"), "notes").empty());
    EXPECT_TRUE(recordText(parseJson(R"({"title": null})"), "title").isEmpty());
    EXPECT_EQ(recordText(parseJson(R"({"id": 42})"), "id"), QStringLiteral("42"));
}

TEST(RecordReadingTest, EntriesWithoutAnIdOpenNothing) {
    EXPECT_FALSE(projectEntryId(parseJson(R"({"title": "x"})")));
    EXPECT_FALSE(projectEntryId(parseJson(R"({"id": null})")));
    // A blank id counts as no id, while the number 7 below is accepted and becomes the text "7".
    EXPECT_FALSE(projectEntryId(parseJson(R"({"id": " "})")));
    EXPECT_EQ(projectEntryId(parseJson(R"({"id": 7})")), QStringLiteral("7"));
}

TEST(RecordReadingTest, HistoryNamesComeFromTheCatalog) {
    EXPECT_EQ(analysisToolName(parseJson(R"({"app_id": "qx_research_question_builder"})")),
              QStringLiteral("Research Question Builder"));
    // An id without a catalog name is shown as it stands.
    EXPECT_EQ(analysisToolName(parseJson(R"({"app_id": "summarize"})")), QStringLiteral("summarize"));
    EXPECT_TRUE(analysisToolName(parseJson(R"({"app_id": null})")).isEmpty());
}

TEST(RecordReadingTest, ARunIsReusedOnlyWhenTheBackendSaysSoAsABoolean) {
    const ResearchToolRun reused = ResearchToolRun::fromJson(
        parseJson(R"({"result": {"text": " t "}, "analysis": {"id": 9}, "deduplicated": true})"));
    EXPECT_TRUE(reused.deduplicated());
    EXPECT_EQ(reused.text(), QStringLiteral("t"));
    EXPECT_EQ(reused.analysisId(), QStringLiteral("9"));
    // The flag must be a JSON boolean: "true" and 1 do not count. The last two replies are no
    // objects at all, so a true inside an array is not found either.
    for (const char* reply : {R"({"deduplicated": "true"})", R"({"deduplicated": 1})", R"({"deduplicated": null})",
                              R"([{"deduplicated": true}])", R"("text")"}) {
        const ResearchToolRun run = ResearchToolRun::fromJson(parseJson(reply));
        EXPECT_FALSE(run.deduplicated()) << reply;
        EXPECT_FALSE(run.text()) << reply;
        EXPECT_FALSE(run.analysisId()) << reply;
    }
}

}  // namespace
}  // namespace quillon
