// The grant tools over real HTTP: the call's requirement maps from its "Key:
// value" lines (typed or uploaded), budget totals in exact decimals checked
// against the call's amount, work packages and milestones with their
// dependencies and gaps, review issues, the export files opened by real
// readers, the refusals of missing or wrong inputs, and the "AI not configured"
// switch, which stops only the generative tools.
#include "tests/tools/backend_routes/routes_fixture.h"
#include "tools/backend/files/docx_text.h"
#include "tools/backend/files/docx_writer.h"
#include "tools/backend/files/xlsx_reader.h"

namespace quillon::backend::test {
namespace {

// Most tests here lean on the exact wording. The first line has no key and maps to nothing. The
// semicolon under "Who can apply" makes two eligibility rules, "Required documents" lists three
// items and "Evaluation criteria" three more. There is deliberately no line about reporting, so
// that requirement has to come back as not stated. Editing a line shifts counts and issues in
// several tests.
constexpr char kCall[] =
    "Horizon Sleep Call 2027\n"
    "Who can apply: EU-based universities; early-career researchers\n"
    "- **Budget:** up to EUR 500,000 per project\n"
    "Deadline: 2027-03-01 17:00 CET\n"
    "Evaluation criteria: Excellence, Impact and Implementation\n"
    "Required documents: CV; ethics statement; data management plan\n"
    "Restrictions: one proposal per applicant\n";

// The dependencies are written two ways, in brackets with "depends on" and inline with "after",
// and both must be understood. The last line ends with a line break so that tests can append
// further lines directly.
constexpr char kPlan[] = "WP1: Recruitment and consent\n"
                         "WP2: Sleep tracking (depends on WP1)\n"
                         "WP3: Analysis after WP1 and WP2\n";

class GrantsTest : public RoutesTest {
protected:
  HttpResult run(const std::string &appId, const Json &inputs) {
    return callJson("POST", "/api/v1/apps/" + appId + "/execute",
                    Json{{"inputs", inputs}});
  }
  // Returns a value, so it cannot use ASSERT, which needs a void function. On a status other than
  // 200 it records the failure and returns an empty object; a caller's at("content") then throws,
  // which gtest reports as a failure of that test too.
  Json ok(const std::string &appId, const Json &inputs) {
    const HttpResult reply = run(appId, inputs);
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    return reply.status == 200 ? reply.json() : Json::object();
  }
  // Sends the file through the reader import and returns its id. at() throws if the reply has
  // none, so a failed upload ends the test here instead of passing an empty id on.
  std::string uploadId(const QByteArray &name, const QByteArray &bytes) {
    return upload("reader", name, bytes).json().at("id").get<std::string>();
  }
  // Strict decoding: with this option a character outside the base64 alphabet gives an empty
  // array, whereas the default skips it and would hide a damaged export. The empty bytes then fail
  // in the xlsx or docx reader.
  static QByteArray exportBytes(const Json &content) {
    return QByteArray::fromBase64(
        QByteArray::fromStdString(
            content.at("export_bytes_base64").get<std::string>()),
        QByteArray::AbortOnBase64DecodingErrors);
  }
  // Changes a setting in the running test server, where it stays until it is set again, so a test
  // that turns it on should turn it off before it expects generative tools to answer. The ASSERT
  // leaves just this helper, and the calling test goes on.
  void setLlmNotConfigured(bool on) {
    ASSERT_EQ(callJson("POST", "/__control/settings",
                       Json{{"llm_not_configured", on}})
                  .status,
              204);
  }
};

TEST_F(GrantsTest, CallAnalyserReadsTheSevenRequirementsAndInventsNone) {
  const Json body = ok("qx_funding_call_analyser",
                       Json{{"call_text", kCall}, {"duration_months", "24"}});
  const Json &c = body.at("content");
  std::vector<std::string> keys;
  for (const auto &[key, value] : c.items())
    keys.push_back(key);
  // The expected order is not alphabetical, so this also checks the order in which the tool writes
  // the keys, and it relies on the Json type keeping insertion order. Since the whole list is
  // compared, an extra member fails it too.
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "eligibility", "funding_amount", "submission_deadline",
                      "evaluation_criteria", "required_documents",
                      "restrictions", "reporting_obligations"}));
  EXPECT_EQ(
      c.at("eligibility"),
      (Json{{"status", "found"},
            {"value", "EU-based universities; early-career researchers"}}));
  // Bullets and bold around the key are the call's formatting, not its value.
  EXPECT_EQ(c.at("funding_amount").at("value"),
            "up to EUR 500,000 per project");
  // The colon inside the time stays in the value.
  EXPECT_EQ(c.at("submission_deadline").at("value"), "2027-03-01 17:00 CET");
  // A requirement the call leaves out stays in the reply with its own status and a fixed sentence.
  // Readers can therefore count on the seven keys and should look at the status, not at whether a
  // key exists.
  EXPECT_EQ(
      c.at("reporting_obligations"),
      (Json{{"status", "not_stated"}, {"value", "Not stated in the call."}}));
  const std::string text = body.at("text").get<std::string>();
  // Seven requirements less the missing reporting one gives six.
  EXPECT_NE(text.find("6 of 7 requirements are stated"), std::string::npos)
      << text;
  // The duration comes back in the list of inputs.
  EXPECT_NE(text.find("- duration_months: 24"), std::string::npos) << text;
  // No export without "export".
  EXPECT_FALSE(c.contains("export_bytes_base64"));
}

TEST_F(GrantsTest, CallFromAnUploadAndProjectFromAWordFile) {
  const std::string call = uploadId("call.txt", kCall);
  // The plan is packed into a real Word file and sent as an upload. Three work packages can come
  // out only if the text read back still has one package per line.
  const std::string project = uploadId(
      "plan.docx", docxBytes(QStringLiteral("Plan"), QString::fromUtf8(kPlan),
                             QStringLiteral("plan")));
  // The two ids have separate roles: call_file_id gives the call and file_id the project. Both
  // replace typed text, so neither call_text nor text is sent.
  const Json body = ok("qx_work_package_planner",
                       Json{{"call_file_id", call}, {"file_id", project}});
  EXPECT_EQ(body.at("content").at("work_packages").size(), 3u) << body.dump();
  const std::string text = body.at("text").get<std::string>();
  EXPECT_NE(text.find("**Call:** call.txt"), std::string::npos) << text;
  EXPECT_NE(text.find("**Project:** plan.docx"), std::string::npos) << text;
  // The echoed input shows the name of the uploaded file in place of the id that was sent.
  EXPECT_NE(text.find("- call_file_id: call.txt"), std::string::npos) << text;

  // The same upload is used a second time, by another tool, so reading it once must not use it up.
  const Json analysed =
      ok("qx_funding_call_analyser", Json{{"call_file_id", call}});
  EXPECT_EQ(analysed.at("content").at("restrictions").at("value"),
            "one proposal per applicant");
}

// One refused request. The inputs are kept as text because the table is built before any server or
// upload exists; ids such as {call} can be filled in only when the test runs.
struct RefusalCase {
  const char *name;
  const char *appId;
  std::string inputs; // JSON object text, may hold {placeholders}
  int status;
  const char *code;
};
// gtest finds this function by the type's namespace and uses it when it prints a parameter, so it
// has to stay in the same namespace as RefusalCase. Without it the failure output would show the
// raw bytes of the struct.
void PrintTo(const RefusalCase &c, std::ostream *out) { *out << c.name; }

class GrantsRefusalTest : public GrantsTest,
                          public ::testing::WithParamInterface<RefusalCase> {
protected:
  // Adds the two ids the table refers to. The foreign file is posted directly because uploadId()
  // has no argument for an install key, and the point is that this file belongs to install B while
  // the request under test does not present that key.
  void SetUp() override {
    GrantsTest::SetUp();
    ids["call"] = uploadId("call.txt", kCall);
    ids["foreign"] =
        postForm(
            "/api/v1/reader/import",
            {{"form-data; name=\"file\"; filename=\"theirs.txt\"", kCall, {}}},
            kInstallB)
            .json()
            .at("id")
            .get<std::string>();
  }
};

TEST_P(GrantsRefusalTest, AnswersTheErrorAndRunsNothing) {
  const RefusalCase &c = GetParam();
  // The inputs are wrapped in the request object first, and fill() then puts the ids in. The
  // braces of the JSON itself must come through untouched, so a placeholder name should not look
  // like a JSON object.
  const HttpResult reply =
      call("POST", std::string("/api/v1/apps/") + c.appId + "/execute",
           fill(R"({"inputs": )" + c.inputs + "}"));
  // Stops on a wrong status, because a successful reply has no error member for the next lines to
  // read.
  ASSERT_EQ(reply.status, c.status) << reply.body.toStdString();
  EXPECT_EQ(reply.json().at("error").at("code"), c.code);
  // The code is fixed for clients, while the message just has to be there, so its wording can
  // change without touching this table.
  EXPECT_FALSE(
      reply.json().at("error").at("message").get<std::string>().empty());
}

// Blank counts as missing: a call_text of two spaces is refused even though a project text is
// given. A duration must be a whole number, and 0 and 121 are both out of range, while 12 and 24
// are accepted elsewhere in these tests. "Personnel: two postdocs" has a label but no figure, so
// there is nothing to add up. A file of another install gives the same status and code as an
// unknown id.
INSTANTIATE_TEST_SUITE_P(
    Inputs, GrantsRefusalTest,
    ::testing::Values(
        RefusalCase{"AnalyserWithoutCall", "qx_funding_call_analyser",
                    R"({"text": "A project", "call_text": "  "})", 422,
                    "app_input_invalid"},
        RefusalCase{"BudgetWithoutCall", "qx_budget_justification",
                    R"({"text": "Personnel: 5"})", 422, "app_input_invalid"},
        RefusalCase{"ReviewerWithoutProject", "qx_grant_proposal_reviewer",
                    R"({"call_text": "Deadline: May"})", 422,
                    "app_input_invalid"},
        RefusalCase{"PlannerWithoutProject", "qx_work_package_planner",
                    R"({"call_text": "Deadline: May"})", 422,
                    "app_input_invalid"},
        RefusalCase{
            "EligibilityWithoutFactsOrProject", "qx_eligibility_checker",
            R"({"call_text": "Deadline: May"})", 422, "app_input_invalid"},
        RefusalCase{"DurationNotANumber", "qx_milestone_planner",
                    R"({"text": "Plan", "duration_months": "two years"})", 422,
                    "app_input_invalid"},
        RefusalCase{"DurationNotWhole", "qx_milestone_planner",
                    R"({"text": "Plan", "duration_months": "12.5"})", 422,
                    "app_input_invalid"},
        RefusalCase{"DurationZero", "qx_milestone_planner",
                    R"({"text": "Plan", "duration_months": "0"})", 422,
                    "app_input_invalid"},
        RefusalCase{"DurationTooLong", "qx_milestone_planner",
                    R"({"text": "Plan", "duration_months": "121"})", 422,
                    "app_input_invalid"},
        RefusalCase{"DurationMissing", "qx_milestone_planner",
                    R"({"text": "Plan"})", 422, "app_input_invalid"},
        RefusalCase{
            "BudgetWithoutAmounts", "qx_budget_justification",
            R"({"call_text": "Deadline: May", "text": "Personnel: two postdocs"})",
            422, "app_input_invalid"},
        RefusalCase{
            "ExportOfAnotherFormat", "qx_budget_justification",
            R"({"call_text": "Deadline: May", "text": "Personnel: 5", "export": "docx"})",
            422, "app_input_invalid"},
        RefusalCase{"ExportFromAToolWithoutOne", "qx_risk_assessment",
                    R"({"text": "Plan", "export": "docx"})", 422,
                    "app_input_invalid"},
        RefusalCase{"UnknownCallFile", "qx_funding_call_analyser",
                    R"({"call_file_id": "file-999"})", 404, "file_not_found"},
        RefusalCase{"AnotherInstallsCallFile", "qx_funding_call_analyser",
                    R"({"call_file_id": "{foreign}"})", 404, "file_not_found"},
        RefusalCase{"UnknownProjectFile", "qx_work_package_planner",
                    R"({"call_file_id": "{call}", "file_id": "file-999"})", 404,
                    "file_not_found"}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) {
      // The name becomes part of the gtest name, so it must be unique in the table and free of
      // spaces and dashes.
      return std::string(info.param.name);
    });

// The duration "soon" is the kind of value the milestone planner refuses with 422. Here it must
// not matter, since the risk tool has no use for it: validation covers the inputs a tool takes and
// not whatever else was sent.
TEST_F(GrantsTest, HiddenInputsOfOtherToolsAreIgnored) {
  // The workspace sends its duration and facts fields to every tool, shown or
  // not.
  const Json body =
      ok("qx_risk_assessment", Json{{"text", "We recruit 40 patients."},
                                    {"duration_months", "soon"},
                                    {"applicant_facts", "University"}});
  EXPECT_EQ(body.at("content").at("risks").front().at("risk"),
            "Recruitment falls short of the target");
}

TEST_F(GrantsTest, BudgetTotalsAreExactDecimals) {
  const Json body =
      ok("qx_budget_justification", Json{{"call_text", kCall},
                                         {"text", "Our budget:\n"
                                                  "Personnel: 50,000.10\n"
                                                  "Travel: 0.20\n"
                                                  "- Equipment: EUR 1200\n"
                                                  "Consumables: 0.1\n"
                                                  "Total: 51200.39\n"
                                                  "Duration: 24 months\n"
                                                  "Aim: better sleep\n"},
                                         {"export", "xlsx"}});
  const Json &budget = body.at("content").at("budget");
  // 50000.10 + 0.20 + 1200 + 0.1 = 51200.40. The total has as many decimals as the most precise
  // line, two here. The stated 51200.39 is not added in as another line.
  EXPECT_EQ(budget.at("total"), "51200.40");
  // Thousands separators, bullets and the currency are stripped, but each amount keeps its own
  // decimals: 0.1 is not padded to 0.10 and 1200 gets none. Amounts are strings, because a JSON
  // number would pass through floating point in many readers.
  EXPECT_EQ(budget.at("lines"),
            (Json::parse(R"([{"label": "Personnel", "amount": "50000.10"},
        {"label": "Travel", "amount": "0.20"}, {"label": "Equipment", "amount": "1200"},
        {"label": "Consumables", "amount": "0.1"}])")));
  // Taken from "up to EUR 500,000 per project" in the call, as a plain figure without currency or
  // separators.
  EXPECT_EQ(budget.at("cap"), "500000");
  EXPECT_EQ(budget.at("within_cap"), true);
  const std::string text = body.at("text").get<std::string>();
  EXPECT_NE(text.find("| **Total** | **51200.40** |"), std::string::npos)
      << text;
  // The user's own total is checked, and a figure that is not an amount is
  // named, not dropped.
  EXPECT_NE(text.find("Your stated total (51200.39) differs"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("- Duration: 24 months"), std::string::npos) << text;

  const Json &content = body.at("content");
  EXPECT_EQ(content.at("export_filename"), "budget-justification.xlsx");
  EXPECT_EQ(content.at("export_format"), "xlsx");
  const auto sheets = readXlsx(exportBytes(content));
  // The result is an optional and is dereferenced next, so a file that cannot be read has to end
  // the test here.
  ASSERT_TRUE(sheets.has_value());
  ASSERT_EQ(sheets->size(), 1u);
  const std::vector<QStringList> &rows = sheets->front().rows;
  // One heading row, four budget lines and one total row. The stated total, the duration and the
  // aim from the input get no row.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], (QStringList{"Label", "Amount"}));
  EXPECT_EQ(rows[1], (QStringList{"Personnel", "50000.10"}));
  EXPECT_EQ(rows[5], (QStringList{"Total", "51200.40"}));
}

// Each pair goes wrong in binary floating point or in formatting. As doubles, 0.1 + 0.2 is not
// exactly 0.3, and the 19-digit sum has more digits than a double holds. The third pair carries
// through eighteen nines to 1000000000000000000. The last gives 1.000, since trailing zeros are
// kept at the precision of the lines.
TEST_F(GrantsTest, BudgetSumsBeyondFloatingPointStayExact) {
  struct Case {
    const char *lines;
    const char *total;
  };
  for (const Case &c :
       {Case{"A: 0.1\nB: 0.2", "0.3"},
        Case{"A: 12345678901234567.89\nB: 0.01", "12345678901234567.90"},
        Case{"A: 999,999,999,999,999,999\nB: 1", "1000000000000000000"},
        Case{"A: 0.005\nB: 0.995", "1.000"}}) {
    // The call has to be present for this tool, so a line that states no amount is used and the
    // sum is tested without a limit.
    const Json body =
        ok("qx_budget_justification",
           Json{{"call_text", "Deadline: May"}, {"text", c.lines}});
    EXPECT_EQ(body.at("content").at("budget").at("total"), c.total) << c.lines;
  }
}

// The lines add up to 999.99 + 0.02 = 1000.01, one cent over the limit of 1,000.00, so rounding to
// whole units before comparing would miss it. The limit is read here from a "Funding amount" line,
// whereas the shared call uses "Budget".
TEST_F(GrantsTest, BudgetOverTheCallsAmountIsFlagged) {
  const Json body = ok("qx_budget_justification",
                       Json{{"call_text", "Funding amount: max 1,000.00"},
                            {"text", "Staff: 999.99\nTravel: 0.02"}});
  EXPECT_EQ(body.at("content").at("budget").at("total"), "1000.01");
  EXPECT_EQ(body.at("content").at("budget").at("within_cap"), false);
  const Json noCap =
      ok("qx_budget_justification",
         Json{{"call_text", "Deadline: May"}, {"text", "Staff: 10"}});
  // With no amount in the call both members are null. That is different from false: null means
  // there is nothing to compare with, and a caller must not treat it as over the limit.
  EXPECT_EQ(noCap.at("content").at("budget").at("cap"), nullptr);
  EXPECT_EQ(noCap.at("content").at("budget").at("within_cap"), nullptr);
}

TEST_F(GrantsTest, WorkPackagesKeepTheirDependencies) {
  const Json explicitPlan =
      ok("qx_work_package_planner",
         Json{{"text", std::string(kPlan) + "WP4: Reporting (after WP9)"}});
  // The dependency words are cut from the title, so "Analysis after WP1 and WP2" becomes
  // "Analysis". WP9 is kept in depends_on although no such package exists; it is reported in the
  // text below and not dropped, so code that follows these ids has to expect one that leads
  // nowhere.
  EXPECT_EQ(explicitPlan.at("content").at("work_packages"), Json::parse(R"([
        {"id": "WP1", "title": "Recruitment and consent", "depends_on": []},
        {"id": "WP2", "title": "Sleep tracking", "depends_on": ["WP1"]},
        {"id": "WP3", "title": "Analysis", "depends_on": ["WP1", "WP2"]},
        {"id": "WP4", "title": "Reporting", "depends_on": ["WP9"]}])"));
  const std::string text = explicitPlan.at("text").get<std::string>();
  EXPECT_NE(text.find("WP4 depends on WP9, which the plan does not list."),
            std::string::npos)
      << text;

  // Without numbered packages each line of the project becomes one, after the
  // one before.
  const Json derived =
      ok("qx_work_package_planner",
         Json{{"text",
               "Build the tracker app.\nRun the pilot study.\nWrite up."}});
  // The ids are numbered by line and each package depends on the one just before it, so the first
  // has no dependency. The full stop at the end of each line is removed from the title.
  EXPECT_EQ(derived.at("content").at("work_packages"), Json::parse(R"([
        {"id": "WP1", "title": "Build the tracker app", "depends_on": []},
        {"id": "WP2", "title": "Run the pilot study", "depends_on": ["WP1"]},
        {"id": "WP3", "title": "Write up", "depends_on": ["WP2"]}])"));
}

TEST_F(GrantsTest, MilestonesSpreadOverTheDurationWithGapsFlagged) {
  // The spaces around 24 are deliberate: the duration is trimmed before it is read as a number.
  const Json body = ok("qx_milestone_planner",
                       Json{{"text", kPlan}, {"duration_months", " 24 "}});
  const Json &c = body.at("content");
  // The months divide the duration evenly over the packages: 24 × 1/3 = 8, 24 × 2/3 = 16 and 24 ×
  // 3/3 = 24, so the last milestone falls on the final month.
  EXPECT_EQ(c.at("milestones"), Json::parse(R"([
        {"id": "M1", "month": 8, "title": "Recruitment and consent complete", "linked_wp": "WP1"},
        {"id": "M2", "month": 16, "title": "Sleep tracking complete", "linked_wp": "WP2"},
        {"id": "M3", "month": 24, "title": "Analysis complete", "linked_wp": "WP3"}])"));
  EXPECT_EQ(c.at("work_packages").size(), 3u);
  // The stretches 0 to 8, 8 to 16 and 16 to 24 are each 8 months long and each is flagged. The
  // first one counts from month 0, not from the first milestone.
  EXPECT_EQ(c.at("gaps").size(), 3u);
  EXPECT_NE(body.at("text").get<std::string>().find(
                "No milestone between month 0 and month 8"),
            std::string::npos);

  // With 12 months the same plan has steps of 4 months, the first at 12 × 1/3 = 4, and none of
  // them is long enough to be flagged.
  const Json tight = ok("qx_milestone_planner",
                        Json{{"text", kPlan}, {"duration_months", "12"}});
  EXPECT_EQ(tight.at("content").at("milestones")[0].at("month"), 4);
  EXPECT_TRUE(tight.at("content").at("gaps").empty());
}

// Facts that repeat the call's wording pass. A sentence that says much the same in other words,
// "university" for "universities", stays unknown instead of being guessed, and "Not based in the
// EU" fails. A change that makes matching looser would turn the middle case into a pass.
TEST_F(GrantsTest, EligibilityVerdictsComeFromTheFacts) {
  struct Case {
    const char *facts;
    const char *status;
  };
  for (const Case &c :
       {Case{"EU-based universities, early-career researchers", "pass"},
        Case{"We are an EU-based university with early-career researchers",
             "unknown"},
        Case{"Not based in the EU; universities", "fail"}}) {
    const Json body =
        ok("qx_eligibility_checker",
           Json{{"call_text", kCall}, {"applicant_facts", c.facts}});
    EXPECT_EQ(body.at("content").at("eligibility").at("status"), c.status)
        << c.facts;
    // The number of checks comes from the two rules in the call, so it is the same whatever facts
    // are given.
    EXPECT_EQ(body.at("content").at("checks").size(), 2u);
  }
  // The project text stands in for missing facts.
  EXPECT_EQ(ok("qx_eligibility_checker",
               Json{{"call_text", "Deadline: May"}, {"text", "A lab"}})
                .at("content")
                .at("eligibility")
                .at("status"),
            "unknown");
}

// The text is built to raise a known set of issues. It mentions the CV and the ethics statement
// but not the data management plan, and excellence and impact but not implementation. It is also
// short, and it puts a bold tag around one word so that markup characters go through the Word
// export.
TEST_F(GrantsTest, ReviewerListsIssuesAgainstTheCall) {
  const Json body = ok("qx_grant_proposal_reviewer",
                       Json{{"call_text", kCall},
                            {"text", "Our excellence is proven. The CV and the "
                                     "ethics statement are attached. "
                                     "The impact on <b>patients</b> is large."},
                            {"export", "docx"}});
  const Json &c = body.at("content");
  ASSERT_TRUE(c.at("issues").is_array());
  std::vector<std::string> summary;
  // Each issue is folded into one string of kind, severity and title, so a failure prints the
  // whole list at once and shows a missing, extra or moved issue.
  for (const Json &issue : c.at("issues")) {
    summary.push_back(issue.at("kind").get<std::string>() + "/" +
                      issue.at("severity").get<std::string>() + " " +
                      issue.at("title").get<std::string>());
  }
  // The order is part of the check. It is not sorted by severity, as a minor merit issue comes
  // before a major one, so a display that wants the worst first has to sort for itself.
  EXPECT_EQ(summary, (std::vector<std::string>{
                         "compliance/major Required document not addressed",
                         "merit/minor Criterion not addressed: Implementation",
                         "merit/major Too short to judge merit",
                         "evidence/minor Claim without evidence",
                         "improvement/minor Lead with the aims"}));
  EXPECT_EQ(c.at("issues")[0].at("detail"),
            "The call asks for \"data management plan\"; the proposal does not "
            "mention it.");
  // Here the status tells whether the call states an eligibility rule. It is not the pass, fail or
  // unknown verdict that the eligibility checker gives under the same key.
  EXPECT_EQ(c.at("eligibility").at("status"), "found");
  // The Word file holds the review, user text and all, as text.
  EXPECT_EQ(c.at("export_filename"), "proposal-review.docx");
  const auto docx = docxText(exportBytes(c));
  ASSERT_TRUE(docx.has_value());
  EXPECT_TRUE(docx->contains(QStringLiteral("Grant Proposal Reviewer")));
  EXPECT_TRUE(docx->contains(QStringLiteral("Too short to judge merit")));
  EXPECT_FALSE(docx->contains(QStringLiteral("Inputs received")));
}

TEST_F(GrantsTest, WordExportsOnlyWhenAsked) {
  struct Case {
    const char *appId;
    const char *filename;
    const char *title;
  };
  const Json inputs{
      {"call_text", kCall},
      {"text", "We aim to test sleep tracking. It benefits patients."}};
  for (const Case &c :
       {Case{"qx_funding_call_analyser", "funding-call-analysis.docx",
             "Funding Call Analyser"},
        Case{"qx_grant_proposal_developer", "proposal-outline.docx",
             "Grant Proposal Developer"},
        Case{"qx_aims_impact_writer", "aims-and-impact.docx",
             "Aims & Impact Writer"}}) {
    // The export field goes into a copy, so the shared inputs stay without it and can be sent
    // again below to show that no export appears unasked.
    Json asked = inputs;
    asked["export"] = "docx";
    const Json content = ok(c.appId, asked).at("content");
    EXPECT_EQ(content.at("export_filename"), c.filename) << c.appId;
    const auto docx = docxText(exportBytes(content));
    ASSERT_TRUE(docx.has_value()) << c.appId;
    // One of the titles contains an ampersand, which has to be escaped in the file's XML and must
    // come back as a plain character.
    EXPECT_TRUE(docx->contains(QString::fromUtf8(c.title))) << c.appId;
    EXPECT_FALSE(ok(c.appId, inputs).at("content").contains("export_filename"))
        << c.appId;
  }
}

TEST_F(GrantsTest, AiSwitchStopsOnlyTheGenerativeTools) {
  setLlmNotConfigured(true);
  // One set of inputs that satisfies each tool in the list: a call, a plan, a line with an amount
  // for the budget, facts and a duration. With nothing missing, a refusal can come only from the
  // switch. It also depends on tools ignoring inputs they do not use.
  const Json inputs{{"call_text", kCall},
                    {"text", std::string(kPlan) + "Personnel: 100"},
                    {"applicant_facts", "A lab"},
                    {"duration_months", "24"}};
  struct Case {
    const char *appId;
    int status;
  };
  // The four tools that still answer work from the text they are given: the call analyser, the
  // budget and the two planners. A tool added to this group must produce its result without the
  // language model.
  for (const Case &c :
       {Case{"qx_funding_call_analyser", 200},
        Case{"qx_eligibility_checker", 503},
        Case{"qx_grant_proposal_developer", 503},
        Case{"qx_aims_impact_writer", 503},
        Case{"qx_budget_justification", 200},
        Case{"qx_work_package_planner", 200}, Case{"qx_milestone_planner", 200},
        Case{"qx_risk_assessment", 503},
        Case{"qx_grant_proposal_reviewer", 503}}) {
    const HttpResult reply = run(c.appId, inputs);
    EXPECT_EQ(reply.status, c.status)
        << c.appId << ": " << reply.body.toStdString();
    // The code is checked as well as the status, because 503 alone could also mean that the server
    // is unavailable for some other reason.
    if (c.status == 503) {
      EXPECT_EQ(reply.json().at("error").at("code"), "llm_not_configured")
          << c.appId;
    }
  }
  // Turning the switch off and running a tool that was just refused shows that the setting takes
  // effect at once in both directions, and it leaves the server as it was.
  setLlmNotConfigured(false);
  EXPECT_EQ(run("qx_risk_assessment", inputs).status, 200);
}

} // namespace
} // namespace quillon::backend::test
