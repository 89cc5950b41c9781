// The research communication tools over real HTTP: each tool works from the
// pasted or uploaded content and marks what the source does not cover instead
// of writing it; export files only when asked for, opened by real readers (the
// deck's slides and look read back from the PPTX); the slide look checked
// against the ten looks; refusals of missing or wrong inputs; and the "AI not
// configured" switch, which leaves the planners and the presentation outline
// running.
#include "tests/tools/backend_routes/routes_fixture.h"
#include "tools/backend/files/docx_text.h"
#include "tools/backend/files/docx_writer.h"
#include "tools/backend/files/pptx_writer.h"
#include "tools/backend/files/zip_reader.h"

namespace quillon::backend::test {
namespace {

// Posts inputs to the research communication tools and checks the JSON reply, the error code or
// the exported file decoded from it. Most requests send this four-sentence study, and its wording,
// sentence order and length are built into the expected results further down. A base fixture sends
// requests and unwraps replies; a parametrised one on top of it runs the checks the tools share,
// one table row per tool. The remaining tests each look at one behaviour, ending with the setting
// that turns the AI tools off.
constexpr char kStudy[] =
    "Students sleep too little before exams. "
    "We recruited 40 participants and measured sleep with wrist trackers. "
    "Sleep rose by 20 minutes in the intervention group. "
    "These results suggest that short nudges may help.";

class CommsTest : public RoutesTest {
protected:
  // Returns the reply whatever its status, so tests of refusals call this one directly, while
  // tests that need a success go through ok().
  HttpResult run(const std::string &appId, const Json &inputs) {
    return callJson("POST", "/api/v1/apps/" + appId + "/execute",
                    Json{{"inputs", inputs}});
  }
  // EXPECT is used because GoogleTest's ASSERT macros work only in functions returning void. After
  // a failure the caller gets an empty object, so its next at() throws and ends the test with the
  // status and body already reported.
  Json ok(const std::string &appId, const Json &inputs) {
    const HttpResult reply = run(appId, inputs);
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    return reply.status == 200 ? reply.json() : Json::object();
  }
  // With the abort option, one invalid character gives an empty array instead of being skipped, so
  // a garbled export fails to open rather than being decoded in part.
  static QByteArray exportBytes(const Json &content) {
    return QByteArray::fromBase64(
        QByteArray::fromStdString(
            content.at("export_bytes_base64").get<std::string>()),
        QByteArray::AbortOnBase64DecodingErrors);
  }
  void setLlmNotConfigured(bool on) {
    ASSERT_EQ(callJson("POST", "/__control/settings",
                       Json{{"llm_not_configured", on}})
                  .status,
              204);
  }
};

// The format picks the check a row gets: "docx" is read as text and must start with the title, ""
// must be refused, and anything else is opened as a ZIP. The title is therefore left empty where
// no Word file is made.
struct ToolCase {
  const char *appId;
  const char *kind;
  const char *format;   // "" when the tool offers no export
  const char *filename; // of the export
  const char *title;    // what its Word file says first
};
void PrintTo(const ToolCase &c, std::ostream *out) { *out << c.appId; }

// Kept apart from CommsTest because a parametrised fixture needs a row, which the TEST_F tests
// below do not have.
class CommsToolTest : public CommsTest,
                      public ::testing::WithParamInterface<ToolCase> {};

TEST_P(CommsToolTest, AnswersFromTheContentAndExportsOnlyWhenAsked) {
  const ToolCase &c = GetParam();
  const Json plain =
      ok(c.appId, Json{{"text", kStudy}, {"audience", "stakeholders"}});
  EXPECT_EQ(plain.at("content").at("kind"), c.kind);
  // The first request has no export field, so file bytes in its reply would mean the tool exports
  // unasked.
  EXPECT_FALSE(plain.at("content").contains("export_bytes_base64"));
  const std::string text = plain.at("text").get<std::string>();
  // The four sentences have 6, 10, 9 and 8 words, 33 in all, so editing the study text changes
  // this line as well.
  EXPECT_NE(text.find("**Source:** pasted text (33 words)"), std::string::npos)
      << text;
  EXPECT_NE(text.find("- audience: stakeholders"), std::string::npos) << text;

  // A tool without an export is asked for "docx", a format other tools accept, so the refusal
  // comes from this tool having none.
  const HttpResult asked =
      run(c.appId,
          Json{{"text", kStudy},
               {"export", std::string(c.format).empty() ? "docx" : c.format}});
  if (std::string(c.format).empty()) {
    ASSERT_EQ(asked.status, 422) << asked.body.toStdString();
    EXPECT_EQ(asked.json().at("error").at("code"), "app_input_invalid");
    return;
  }
  ASSERT_EQ(asked.status, 200) << asked.body.toStdString();
  const Json body = asked.json();
  const Json &content = body.at("content");
  EXPECT_EQ(content.at("export_filename"), c.filename);
  EXPECT_EQ(content.at("export_format"), c.format);
  if (std::string(c.format) == "docx") {
    const auto docx = docxText(exportBytes(content));
    ASSERT_TRUE(docx.has_value());
    EXPECT_TRUE(docx->startsWith(QString::fromUtf8(c.title)))
        << docx->left(80).toStdString();
  } else {
    // Reading the entry, not just opening the archive, also proves its data is intact, because the
    // reader returns nothing for a damaged entry.
    EXPECT_TRUE(ZipReader(exportBytes(content))
                    .read("ppt/presentation.xml")
                    .has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, CommsToolTest,
    ::testing::Values(
        ToolCase{"qx_conference_abstract_writer", "abstract", "docx",
                 "conference-abstract.docx", "Conference Abstract Writer"},
        ToolCase{"qx_poster_assistant", "poster_plan", "docx",
                 "poster-content-plan.docx", "Scientific Poster Assistant"},
        ToolCase{"qx_research_presentation", "presentation", "pptx",
                 "Research presentation.pptx", ""},
        ToolCase{"qx_graphical_abstract_planner", "graphical_abstract_plan", "",
                 "", ""},
        ToolCase{"qx_impact_summariser", "impact_summary", "docx",
                 "impact-summary.docx", "Research Impact Summariser"},
        ToolCase{"qx_public_engagement_writer", "public_engagement", "docx",
                 "public-engagement.docx", "Public Engagement Writer"},
        ToolCase{"qx_seminar_assistant", "seminar", "docx", "seminar-plan.docx",
                 "Research Seminar Assistant"}),
    [](const ::testing::TestParamInfo<ToolCase> &info) {
      // The tool id serves as the test name, which works because ids hold only letters and
      // underscores; a tool listed twice would clash.
      return std::string(info.param.appId);
    });

TEST_F(CommsTest, AbstractSortsTheSourceAndMarksWhatIsMissing) {
  const Json body = ok("qx_conference_abstract_writer",
                       Json{{"text", kStudy}, {"conference", "SLEEP 2027"}});
  // The whole array is compared, so section order, exact text and any extra key count. Each
  // sentence of the study lands in one section, in the order written.
  EXPECT_EQ(body.at("content").at("sections"), Json::parse(R"([
        {"title": "Background", "text": "Students sleep too little before exams."},
        {"title": "Methods", "text": "We recruited 40 participants and measured sleep with wrist trackers."},
        {"title": "Results", "text": "Sleep rose by 20 minutes in the intervention group."},
        {"title": "Conclusions", "text": "These results suggest that short nudges may help."}])"));
  EXPECT_NE(
      body.at("text").get<std::string>().find("**Conference:** SLEEP 2027"),
      std::string::npos);

  const Json partial = ok("qx_conference_abstract_writer",
                          Json{{"text", "Students sleep too little."}});
  // Index 2 is Results. A section with nothing in the source stays in the list and carries this
  // notice, so the positions do not shift.
  EXPECT_EQ(partial.at("content").at("sections")[2].at("text"),
            "[Not in your source: add it yourself.]");
}

TEST_F(CommsTest, PresentationDeckHasTheOutlineInTheChosenLook) {
  const Json body =
      ok("qx_research_presentation", Json{{"text", kStudy},
                                          {"title", "Sleep/exams: a pilot"},
                                          {"theme", "forest"},
                                          {"export", "pptx"}});
  const Json &c = body.at("content");
  EXPECT_EQ(c.at("theme"), "forest");
  std::vector<std::string> titles;
  for (const Json &slide : c.at("slides"))
    titles.push_back(slide.at("title").get<std::string>());
  // The first four slides match the study's four sentences; "Questions" has no sentence behind it
  // and closes the deck.
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Background", "Methods", "Results",
                                      "Conclusions", "Questions"}));
  // The deck title names the file with what a file name cannot hold replaced.
  EXPECT_EQ(c.at("export_filename"), "Sleep-exams- a pilot.pptx");
  const ZipReader deck(exportBytes(c));
  ASSERT_TRUE(deck.isValid());
  // A title slide, then one per outline slide.
  EXPECT_TRUE(deck.read("ppt/slides/slide6.xml").has_value());
  // One title slide and five outline slides make six, so a seventh would mean a slide was added or
  // repeated.
  EXPECT_FALSE(deck.read("ppt/slides/slide7.xml").has_value());
  const auto theme = deck.read("ppt/theme/theme1.xml");
  ASSERT_TRUE(theme.has_value());
  EXPECT_TRUE(theme->contains("name=\"Forest\""))
      << theme->left(300).toStdString();
  // The colour is taken from the look table rather than written out here, so a change to the
  // palette needs no change in this test.
  EXPECT_TRUE(
      theme->contains(deckLook(QStringLiteral("forest"))->background.toUtf8()));
  const auto first = deck.read("ppt/slides/slide1.xml");
  ASSERT_TRUE(first.has_value());
  // Only the file name has its slash and colon replaced; the slide shows the title as it was sent.
  EXPECT_TRUE(first->contains("Sleep/exams: a pilot"));

  // Three titles that cannot be used as they are: "../.." leaves nothing usable and falls back to
  // a fixed name, ".hidden" loses its leading dot, and 200 letters are cut to 80 before the
  // extension is added.
  for (const auto &[title, filename] :
       std::vector<std::pair<std::string, std::string>>{
           {"../..", "research-presentation.pptx"},
           {".hidden", "hidden.pptx"},
           {std::string(200, 'a'), std::string(80, 'a') + ".pptx"}}) {
    const Json named =
        ok("qx_research_presentation",
           Json{{"text", kStudy}, {"title", title}, {"export", "pptx"}});
    EXPECT_EQ(named.at("content").at("export_filename"), filename) << title;
  }

  // An outline of the author's own keeps its slides; no look given is "ocean".
  const Json outline =
      ok("qx_research_presentation",
         Json{{"text", "# Talk\n## Why\n- Sleep matters\n## How\n- Trackers"}});
  EXPECT_EQ(outline.at("content").at("theme"), "ocean");
  // Each "##" heading starts a slide and its bullets become the points. "# Talk" makes no slide,
  // and no "Questions" slide is added to an outline like this.
  EXPECT_EQ(outline.at("content").at("slides"), Json::parse(R"([
        {"title": "Why", "points": ["Sleep matters"]}, {"title": "How", "points": ["Trackers"]}])"));
}

TEST_F(CommsTest, ContentFromAnUploadedWordFile) {
  const std::string id =
      upload("reader", "study.docx",
             docxBytes(QStringLiteral("Study"), QString::fromUtf8(kStudy), {}))
          .json()
          .at("id")
          .get<std::string>();
  // Only the file id is sent, so everything in the answer has to come from the text read out of
  // the Word file.
  const Json body = ok("qx_poster_assistant", Json{{"file_id", id}});
  const std::string text = body.at("text").get<std::string>();
  EXPECT_NE(text.find("**Source:** study.docx"), std::string::npos) << text;
  EXPECT_NE(text.find("- We recruited 40 participants"), std::string::npos)
      << text;
  // The inputs list shows the upload's file name in place of the id that was sent.
  EXPECT_NE(text.find("- file_id: study.docx"), std::string::npos) << text;
}

TEST_F(CommsTest, ImpactKeepsTheSourcesUncertainty) {
  const Json body = ok("qx_impact_summariser",
                       Json{{"text", kStudy}, {"audience", "school nurses"}});
  const std::string text = body.at("text").get<std::string>();
  EXPECT_NE(text.find("## Impact summary for school nurses"), std::string::npos)
      << text;
  // The sentence with "suggest" and "may" has to appear word for word under this heading, so its
  // hedging is not turned into a firm claim.
  EXPECT_NE(text.find("### What is still uncertain\n\n- These results suggest "
                      "that short nudges may help."),
            std::string::npos)
      << text;
  // With no audience sent, the tool falls back to "stakeholders".
  EXPECT_EQ(ok("qx_impact_summariser", Json{{"text", kStudy}})
                .at("content")
                .at("audience"),
            "stakeholders");
}

TEST_F(CommsTest, RefusesMissingOrWrongInputs) {
  struct Case {
    const char *name;
    const char *appId;
    Json inputs;
    int status;
    const char *code;
  };
  // Text of only spaces counts as no content, even beside a valid audience. Look names are
  // case-sensitive: "Ocean" is refused although "ocean" is the default. "docx" is refused for the
  // presentation, which exports "pptx".
  const std::vector<Case> cases = {
      {"NoContent", "qx_seminar_assistant",
       Json{{"text", "   "}, {"audience", "stakeholders"}}, 422,
       "app_input_invalid"},
      {"UnknownLook", "qx_research_presentation",
       Json{{"text", kStudy}, {"theme", "Ocean"}}, 422, "app_input_invalid"},
      {"WrongExportFormat", "qx_research_presentation",
       Json{{"text", kStudy}, {"export", "docx"}}, 422, "app_input_invalid"},
      {"UnknownUpload", "qx_poster_assistant", Json{{"file_id", "file-999"}},
       404, "file_not_found"},
  };
  for (const Case &c : cases) {
    const HttpResult reply = run(c.appId, c.inputs);
    // Stops at the first wrong status, since a successful reply need not have the error object
    // read next. The case name is in the message because all the cases share one test.
    ASSERT_EQ(reply.status, c.status)
        << c.name << ": " << reply.body.toStdString();
    EXPECT_EQ(reply.json().at("error").at("code"), c.code) << c.name;
  }
  // Only the presentation reads the look: the others take the workspace's
  // hidden fields as sent.
  EXPECT_EQ(
      run("qx_poster_assistant",
          Json{{"text", kStudy}, {"theme", "no-such-look"}, {"title", "T"}})
          .status,
      200);
}

TEST_F(CommsTest, AiSwitchLeavesThePlannersAndTheOutlineRunning) {
  setLlmNotConfigured(true);
  // The three tools expected to answer 200 must work without a language model; the other four must
  // refuse even though their input is valid.
  for (const auto &[appId, status] : std::vector<std::pair<const char *, int>>{
           {"qx_conference_abstract_writer", 503},
           {"qx_poster_assistant", 200},
           {"qx_research_presentation", 200},
           {"qx_graphical_abstract_planner", 200},
           {"qx_impact_summariser", 503},
           {"qx_public_engagement_writer", 503},
           {"qx_seminar_assistant", 503}}) {
    const HttpResult reply = run(appId, Json{{"text", kStudy}});
    // EXPECT lets the loop go on, so one run reports every tool that is on the wrong side of the
    // switch.
    EXPECT_EQ(reply.status, status)
        << appId << ": " << reply.body.toStdString();
    if (status == 503) {
      EXPECT_EQ(reply.json().at("error").at("code"), "llm_not_configured")
          << appId;
    }
  }
}

} // namespace
} // namespace quillon::backend::test
