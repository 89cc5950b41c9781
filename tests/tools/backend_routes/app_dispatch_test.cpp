// The execute route's dispatch over real HTTP: ids without a behaviour get the generic answer
// (its first line, then every other input, files by name); the one resolver refuses unknown
// uploads, another install's uploads and unknown corpora before any tool runs.
#include "tests/tools/backend_routes/routes_fixture.h"

namespace quillon::backend::test {
namespace {

// Sends a table of execute requests to the backend and checks each reply's status, then its text
// on a 200 or its error code otherwise. The set-up seeds uploads and a corpus first, because the
// rows refer to them by {placeholder} and the real ids are known only at run time. One shared test
// body fills the placeholders, posts the row and compares the answer. A separate test at the end
// checks a computed figure and needs none of the seeded data.
struct DispatchCase {
    // Also becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string appId;
    std::string inputs;  // JSON object text, may hold {placeholders}
    int status;
    // The reply's text, or its error code.
    std::string expected;
};
void PrintTo(const DispatchCase& c, std::ostream* out) { *out << c.name; }

class AppDispatchTest : public RoutesTest, public ::testing::WithParamInterface<DispatchCase> {
protected:
    // Overriding SetUp replaces the base version, so it has to be called here. GoogleTest runs
    // this before every row, and a refused import fails at the missing "id" key rather than
    // leaving {foreign} unfilled.
    void SetUp() override {
        RoutesTest::SetUp();
        seedUploads();
        seedCorpus();
        // An upload made under another install key.
        ids["foreign"] = postForm("/api/v1/reader/import",
                                  {{"form-data; name=\"file\"; filename=\"theirs.txt\"", "not yours", {}}}, kInstallB)
                             .json()
                             .at("id")
                             .get<std::string>();
    }
};

TEST_P(AppDispatchTest, AnswersByAppId) {
    const DispatchCase& c = GetParam();
    // The row's inputs are pasted in as raw JSON, so they must be a complete object, with
    // placeholders for ids inside the quotes.
    const HttpResult reply = call("POST", "/api/v1/apps/" + c.appId + "/execute", fill(R"({"inputs": )" + c.inputs + "}"));
    ASSERT_EQ(reply.status, c.status) << reply.body.toStdString();
    const Json body = reply.json();
    if (c.status == 200) {
        // The expected text is filled too, since the corpus row has the generated corpus id in its
        // answer.
        EXPECT_EQ(body.at("text").get<std::string>(), fill(c.expected));
        EXPECT_EQ(body.at("app_id").get<std::string>(), c.appId);
    } else {
        EXPECT_EQ(body.at("error").at("code").get<std::string>(), c.expected);
        EXPECT_FALSE(body.at("error").at("message").get<std::string>().empty());
    }
}

// The generic rows fix small format rules: a line break inside a value becomes a space, a question
// leads when the text is empty, and with neither the first line ends after the bracket and a
// space. File lists split with or without a space after the comma, and one unknown id refuses the
// whole request.
INSTANTIATE_TEST_SUITE_P(
    Execute, AppDispatchTest,
    ::testing::Values(
        DispatchCase{"GenericTextOnly", "qx_clarity_improver", R"({"text": "Make it clear."})", 200,
                     "[qx_clarity_improver] Make it clear."},
        DispatchCase{"GenericListsEveryOtherInput", "qx_academic_polish",
                     R"({"text": "Body", "tone": "formal", "notes": "line one\nline two"})", 200,
                     "[qx_academic_polish] Body\n\n- tone: formal\n- notes: line one line two"},
        DispatchCase{"GenericQuestionLeads", "qx_unlisted_tool", R"({"question": "Why?", "text": ""})", 200,
                     "[qx_unlisted_tool] Why?\n\n- text: "},
        DispatchCase{"GenericNamesTheFiles", "qx_unlisted_tool",
                     R"({"file_id": "{upload}", "file_ids": "{other}, {csv}"})", 200,
                     "[qx_unlisted_tool] \n\n- file_id: paper.txt\n- file_ids: paper-v2.txt, staff.csv"},
        DispatchCase{"GenericNamesTheCorpus", "qx_unlisted_tool", R"({"text": "Q", "corpus_id": "{corpus}"})", 200,
                     "[qx_unlisted_tool] Q\n\n- corpus_id: {corpus} (1 document: paper.txt)"},
        DispatchCase{"UnknownFile", "qx_unlisted_tool", R"({"file_id": "file-999"})", 404, "file_not_found"},
        DispatchCase{"UnknownFileInTheList", "qx_unlisted_tool", R"({"file_ids": "{upload},file-999"})", 404,
                     "file_not_found"},
        DispatchCase{"AnotherInstallsUpload", "qx_bias_validity_checker", R"({"file_id": "{foreign}"})", 404,
                     "file_not_found"},
        DispatchCase{"UnknownCorpus", "qx_unlisted_tool", R"({"corpus_id": "corpus-999"})", 404, "not_found"},
        DispatchCase{"DesignBehaviourNamesTheDocument", "qx_feasibility_reviewer",
                     R"({"file_id": "{upload}", "discipline": "sleep science"})", 200,
                     "## Feasibility\n\n**Source:** paper.txt\n\n**Discipline:** sleep science\n\n"
                     "- Recruitment rate against the timeline.\n- Go/no-go: a pilot before the full study.\n"
                     "- Confirm the design with a supervisor and, where people take part, an ethics board.\n"
                     "\n### Inputs received\n\n- file_id: paper.txt\n- discipline: sleep science\n"},
        DispatchCase{"SampleSizeNeverInventsN", "qx_sample_size_planner", R"({"text": "a two-arm trial"})", 422,
                     "parameters_missing"}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) { return std::string(info.param.name); });

TEST_F(RoutesTest, SampleSizeFromProportions) {
    const HttpResult reply = call("POST", "/api/v1/apps/qx_sample_size_planner/execute",
                                  R"({"inputs": {"text": "alpha=0.05 power=0.9 p1=0.6 p2=0.4"}})");
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    // The textbook answer for these proportions is 130 per group.
    EXPECT_EQ(reply.json().at("content").at("n_per_group").get<int>(), 130);
}

}  // namespace
}  // namespace quillon::backend::test
