// The document review tools over real HTTP: the critique drawn from the text, the comments and the uploads,
// the sections as the reader finds them, the boards kept per install and per tool, the input errors, and the
// "AI not configured" switch, which stops only the generative critiques.
#include "tests/tools/backend_routes/routes_fixture.h"

namespace quillon::backend::test {
namespace {

// Runs the review tools through one execute route and checks the Markdown text and the structured
// content they return. run() sends the request and hands back whatever comes, which the error
// tests need, while ok() builds on it for requests that must succeed. Uploads are passed on by id
// as inputs. Boards are the state kept between calls: one call creates a board, and later calls
// with its id read or change it.
class ReviewTest : public RoutesTest {
protected:
    // Wraps the inputs in the {"inputs": ...} envelope that the route takes. The install defaults
    // to A, so a test names one only when it wants to act as somebody else.
    HttpResult run(const std::string& appId, Json inputs, const QByteArray& install = kInstallA) {
        return callJson("POST", "/api/v1/apps/" + appId + "/execute", Json{{"inputs", std::move(inputs)}}, install);
    }
    // A failed status is recorded with EXPECT, since GoogleTest's ASSERT macros can't be used in a
    // function that returns a value. The caller then gets an empty object: text() turns that into
    // "", but at("content") on it throws and ends the test.
    Json ok(const std::string& appId, Json inputs, const QByteArray& install = kInstallA) {
        const HttpResult reply = run(appId, std::move(inputs), install);
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        return reply.status == 200 ? reply.json() : Json::object();
    }
    std::string text(const Json& reply) const { return reply.value("text", std::string()); }
    // A plain, case-sensitive substring search. An expected string with line breaks in it
    // therefore also checks that the lines follow each other directly.
    static bool has(const std::string& haystack, const std::string& needle) {
        return haystack.find(needle) != std::string::npos;
    }
    // This overload hides the base class's upload(), so the call has to be qualified to reach it.
    // If the upload is refused and the reply has no id, at() throws and the test stops there.
    std::string upload(const QByteArray& name, const QByteArray& bytes) {
        return RoutesTest::upload("reader", name, bytes).json().at("id").get<std::string>();
    }
};

TEST_F(ReviewTest, ACritiqueIsDrawnFromTheTextAndNamesItsSections) {
    // The section is given in lower case, while the reply must show it as "Methods", so it is
    // matched without regard to case.
    const Json reply = ok("qx_manuscript_reviewer", Json{{"text", kPaperText}, {"section", "methods"}});
    const std::string t = text(reply);
    EXPECT_TRUE(has(t, "## Manuscript review")) << t;
    EXPECT_TRUE(has(t, "**Sections found:** Abstract, Methods, Results")) << t;
    EXPECT_TRUE(has(t, "No Introduction section was found.")) << t;
    EXPECT_TRUE(has(t, "The effect size is TBD.")) << "open placeholders are editorial points";
    EXPECT_TRUE(has(t, "### Focus: Methods")) << t;
    EXPECT_TRUE(has(t, "Students wore trackers for 14 days.")) << t;
    // The same three sections as in the text, here as data and in document order, which puts
    // Methods at index 1. The reference points into reply, so reply has to stay a named variable.
    const Json& sections = reply.at("content").at("sections");
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[1].at("name"), "Methods");
    EXPECT_EQ(sections[1].at("source"), "pasted text");
}

TEST_F(ReviewTest, UploadsAreReadAndListedByName) {
    const std::string one = upload("ch1.txt", "# Introduction\nWhy sleep.\n# Methods\nTrackers.");
    const std::string two = upload("ch2.txt", "# Results\nMore sleep.\n# Conclusion\nSleep helps.");
    // file_ids is one string with commas between the ids, not a JSON array. Each file has two
    // sections, giving four in all, and index 2 is the first section of the second file, so the
    // order of the ids is kept.
    const Json reply = ok("qx_coherence_checker", Json{{"file_ids", one + "," + two}});
    const std::string t = text(reply);
    EXPECT_TRUE(has(t, "ch1.txt: Introduction, Methods")) << t;
    EXPECT_TRUE(has(t, "ch2.txt: Results, Conclusion")) << t;
    EXPECT_EQ(reply.at("content").at("sections").size(), 4u);
    EXPECT_EQ(reply.at("content").at("sections")[2].at("source"), "ch2.txt");

    const Json single = ok("qx_chapter_reviewer", Json{{"file_id", one}});
    EXPECT_TRUE(has(text(single), "ch1.txt")) << text(single);
}

TEST_F(ReviewTest, CommentToolsTurnEachCommentIntoAnAction) {
    // The two comments are numbered in different styles, "1." and "2)". The tools strip these
    // marks and number the items themselves, so the second comes back as "2. Clarify the
    // blinding."
    const Json inputs = {{"reviewer_comments", "1. Add a power analysis.\n2) Clarify the blinding."}};
    const std::string actions = text(ok("qx_reviewer_comment_analyser", inputs));
    EXPECT_TRUE(has(actions, "1. Add a power analysis.\n2. Clarify the blinding.")) << actions;

    // No revision is invented: without evidence the response claims none.
    const std::string letter = text(ok("qx_response_to_reviewers", inputs));
    EXPECT_TRUE(has(letter, "**Comment 2:** Clarify the blinding.")) << letter;
    EXPECT_TRUE(has(letter, "No revision is claimed without evidence.")) << letter;
    // A copy with one more input, so the two letters differ only because of the evidence.
    Json withEvidence = inputs;
    withEvidence["revision_evidence"] = "Table 3 added.";
    EXPECT_TRUE(has(text(ok("qx_response_to_reviewers", withEvidence)), "See the revision evidence: Table 3 added."));

    const std::string supervisor =
        text(ok("qx_supervisor_feedback_interpreter", Json{{"supervisor_feedback", "Shorten chapter two."}}));
    EXPECT_TRUE(has(supervisor, "1. Shorten chapter two.")) << supervisor;
}

struct InputErrorCase {
    const char* name;
    std::string appId;
    Json inputs;
    int status;
    std::string code;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it, a
// failure would show the raw bytes of the struct.
void PrintTo(const InputErrorCase& c, std::ostream* out) { *out << c.name; }

// A class of its own, because a parameterised suite needs instantiations, while ReviewTest's own
// tests take no parameter.
class ReviewInputErrors : public ReviewTest, public ::testing::WithParamInterface<InputErrorCase> {};

TEST_P(ReviewInputErrors, AreRefusedInTheBackendsShape) {
    const InputErrorCase& c = GetParam();
    const HttpResult reply = run(c.appId, c.inputs);
    EXPECT_EQ(reply.status, c.status) << reply.body.toStdString();
    EXPECT_EQ(reply.json().at("error").at("code"), c.code);
}

// Missing input gives 422 and a reference to something that doesn't exist gives 404. A section
// alone only chooses a focus and leaves nothing to review. A status request without a board_id is
// 422, but with an unknown id it is 404. The generator at the end turns each name into a test
// name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Errors, ReviewInputErrors,
    ::testing::Values(
        InputErrorCase{"NothingToReview", "qx_manuscript_reviewer", Json::object(), 422, "app_input_invalid"},
        InputErrorCase{"OnlyASection", "qx_section_critic", Json{{"section", "Methods"}}, 422, "app_input_invalid"},
        InputErrorCase{"UnknownFile", "qx_chapter_reviewer", Json{{"file_id", "file-404"}}, 404, "file_not_found"},
        InputErrorCase{"UnknownFileInAList", "qx_coherence_checker", Json{{"file_ids", "a,b"}}, 404, "file_not_found"},
        InputErrorCase{"BoardWithoutAction", "qx_revision_tracker", Json::object(), 422, "app_input_invalid"},
        InputErrorCase{"BoardStatusWithoutId", "qx_revision_tracker", Json{{"board_action", "status"}}, 422,
                       "app_input_invalid"},
        InputErrorCase{"UnknownBoard", "qx_corrections_manager",
                       Json{{"board_action", "status"}, {"board_id", "board-1"}}, 404, "board_not_found"}),
    [](const ::testing::TestParamInfo<InputErrorCase>& info) { return std::string(info.param.name); });

TEST_F(ReviewTest, BoardsAreKeptPerInstallAndPerToolAndCompleteOnlyWithEvidence) {
    const Json created = ok("qx_revision_tracker", Json{{"reviewer_comments", "Add a power analysis.\nFix Figure 2."},
                                                        {"board_action", "create"}});
    const Json& board = created.at("content").at("board");
    const std::string id = board.at("board_id").get<std::string>();
    ASSERT_EQ(board.at("items").size(), 2u);
    // Items are numbered from "1" as strings and start open with empty evidence. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(board.at("items")[0],
              (Json{{"id", "1"}, {"text", "Add a power analysis."}, {"status", "open"}, {"evidence", ""}}));
    EXPECT_TRUE(has(text(created), "| 2 | Fix Figure 2. | open |")) << text(created);

    // Saying it is done is not evidence; evidence that names the item is.
    Json status = ok("qx_revision_tracker", Json{{"reviewer_comments", "Fix Figure 2.\nCite Lee 2021."},
                                                 {"revision_evidence", "All done.\n2: redrawn with error bars"},
                                                 {"board_action", "status"},
                                                 {"board_id", id}});
    // The board had two items. "Fix Figure 2." is already there and "Cite Lee 2021." is new, which
    // makes three. "All done." names no item, so item 1 stays open. The line "2: redrawn with
    // error bars" completes item 2, and the part after the colon becomes its evidence.
    const Json& items = status.at("content").at("board").at("items");
    ASSERT_EQ(items.size(), 3u) << "a repeated comment adds no item";
    EXPECT_EQ(items[0].at("status"), "open");
    EXPECT_EQ(items[1].at("status"), "completed");
    EXPECT_EQ(items[1].at("evidence"), "redrawn with error bars");
    EXPECT_EQ(items[2].at("text"), "Cite Lee 2021.");

    // The board belongs to its tool and its install.
    const Json ask = Json{{"board_action", "status"}, {"board_id", id}};
    // A board id is valid only together with the tool and the install that created it. Other
    // combinations get 404, the same as an id that was never issued.
    EXPECT_EQ(run("qx_progress_tracker", ask).status, 404);
    EXPECT_EQ(run("qx_corrections_manager", ask).status, 404);
    EXPECT_EQ(run("qx_revision_tracker", ask, kInstallB).status, 404);
    // The rightful owner still sees all three items, so the item added by the earlier status call
    // was stored and the refused requests changed nothing.
    EXPECT_EQ(ok("qx_revision_tracker", ask).at("content").at("board").at("items").size(), 3u);

    // Milestones may come from the text; a new board has a new id.
    const Json milestones =
        ok("qx_progress_tracker", Json{{"text", "Draft chapter 1\nSubmit ethics form"}, {"board_action", "create"}});
    EXPECT_NE(milestones.at("content").at("board").at("board_id"), id);
    EXPECT_EQ(milestones.at("content").at("board").at("items").size(), 2u);
}

TEST_F(ReviewTest, WithoutAnAiProviderOnlyTheDeterministicToolsRun) {
    ASSERT_EQ(callJson("POST", "/__control/settings", Json{{"llm_not_configured", true}}).status, 204);
    const std::vector<std::string> deterministic = {"qx_methodology_checker",       "qx_figure_table_reviewer",
                                                    "qx_journal_readiness_checker", "qx_thesis_readiness_checker",
                                                    "qx_revision_tracker",          "qx_progress_tracker",
                                                    "qx_corrections_manager"};
    const std::vector<std::string> generative = {"qx_manuscript_reviewer",       "qx_section_critic",
                                                 "qx_reviewer_comment_analyser", "qx_response_to_reviewers",
                                                 "qx_proposal_reviewer",         "qx_chapter_reviewer",
                                                 "qx_coherence_checker",         "qx_supervisor_feedback_interpreter",
                                                 "qx_viva_preparation"};
    // One set of inputs for both lists. It has to be complete enough that no tool answers 422: the
    // board tools need board_action, and the others draw on the text or the comments.
    const Json inputs = {{"text", kPaperText}, {"reviewer_comments", "Fix it."}, {"board_action", "create"}};
    for (const std::string& id : deterministic) EXPECT_EQ(run(id, inputs).status, 200) << id;
    // 503 marks a service that isn't available, not a bad request, and the code lets the client
    // explain why.
    for (const std::string& id : generative) {
        const HttpResult reply = run(id, inputs);
        EXPECT_EQ(reply.status, 503) << id;
        EXPECT_EQ(reply.json().at("error").at("code"), "llm_not_configured") << id;
    }
}

TEST_F(ReviewTest, DeterministicCheckersReportWhatTheTextHolds) {
    const std::string methods = text(ok("qx_methodology_checker", Json{{"text", kPaperText}}));
    // An item the text doesn't support stays in the checklist unticked and isn't left out.
    EXPECT_TRUE(has(methods, "- [ ] Randomisation")) << methods;
    EXPECT_TRUE(has(methods, "- [x] Sample and recruitment")) << methods;

    const std::string figures =
        text(ok("qx_figure_table_reviewer", Json{{"text", "See Figure 1 and Table 2; Fig. 1 again."}}));
    // The two lines must be adjacent, so "Fig. 1" is taken as another mention of Figure 1 and
    // doesn't get a line of its own.
    EXPECT_TRUE(has(figures, "- Figure 1\n- Table 2\n")) << figures;

    const std::string journal =
        text(ok("qx_journal_readiness_checker",
                Json{{"text", kPaperText}, {"journal_guidelines", "Abstract under 250 words"}}));
    // The guidelines are repeated as a point to check by hand, with no verdict on the 250-word
    // limit. References is reported missing because the paper has only Abstract, Methods and
    // Results.
    EXPECT_TRUE(has(journal, "### Against the supplied guidelines")) << journal;
    EXPECT_TRUE(has(journal, "- Check: Abstract under 250 words")) << journal;
    EXPECT_TRUE(has(journal, "- Missing: References")) << journal;
}

}  // namespace
}  // namespace quillon::backend::test
