// The resource families over real HTTP: personal apps, meetings, literature corpora, research
// projects and spreadsheets; what each answers, and that every install sees only its own data.
#include "tests/tools/backend_routes/routes_fixture.h"

namespace quillon::backend::test {
namespace {

// Drives the routes of five resource families through tables of requests and then through longer
// scenarios. Each RouteCase gives a method, a path, a body, the expected status and JSON Pointers
// into the reply, and the single parameterised test hands it to expectCase(). Before each case the
// fixture seeds one set of uploads, a meeting, a personal app, a project and a corpus, and names
// such as {app} or {meeting} in paths and bodies refer to those records. The scenarios at the end
// use the plain fixture instead, seed only what they need, and check values and follow-on effects
// that a table of members can't express.
class ResourceAreaTest : public RoutesTest, public ::testing::WithParamInterface<RouteCase> {
protected:
    // GoogleTest builds a new fixture object and calls SetUp() for every parameter, so the seeding
    // is repeated for each row. The cases therefore don't build on one another: the "delete" rows
    // can stand in the same table as rows that need the record. The cost is that a new seed here
    // is paid for by every case of every family.
    void SetUp() override {
        // An override replaces the base SetUp(), and GoogleTest won't call the base version by
        // itself. It has to come first because the seeding below relies on what the base fixture
        // prepares.
        RoutesTest::SetUp();
        // The seeds leave the ids of what they made in ids, which is how later code can name the
        // records: seedUploads() gives "csv", seedMeeting() the meeting and its segment,
        // seedPersonalApp() "app", and seedProject() the project and its "analysis". A row that
        // uses a placeholder depends on the matching seed being called here.
        seedUploads();
        seedMeeting();
        seedPersonalApp();
        seedProject();
        seedCorpus();
    }
};

// One body serves all the tables below. A new route normally needs only a new row, while a check
// on an actual value belongs in a ResourceBehaviourTest scenario.
TEST_P(ResourceAreaTest, AnswersWithStatusAndMembers) {
    expectCase(GetParam());
}

// A complete tool definition, shared as the body for create, update and import and nested whole
// inside the preview request. The version test also leans on its values: the name "Polish" must
// differ from the seeded "Shorten", the empty length must leave text unshortened, and allow_export
// must be true. The line breaks fall between members, where JSON allows white space, so the text
// can be sent as it is.
const char kToolDefinition[] =
    R"({"name": "Polish", "description": "", "category": "personal", "icon": "star",
    "system_instruction": "Polish it.", "input_type": "text", "output_type": "text", "tone": "warm", "length": "",
    "model": "", "temperature": 0.2, "max_tokens": 256, "allow_copy": true, "allow_insert": false, "allow_export": true})";

// The prefix keeps the families apart, so names like "list" and "get" may repeat between tables.
// No name generator is passed, so GoogleTest numbers the tests:
// PersonalApps/ResourceAreaTest.AnswersWithStatusAndMembers/0 is "list", and a row inserted in the
// middle shifts the numbers after it. The error rows fix the kind of refusal: a missing user_id, a
// blank name, an unknown icon or "800" as text where a number is due gives 422, an unknown id
// gives 404, and an import body that is an array instead of an object gives 400.
INSTANTIATE_TEST_SUITE_P(
    PersonalApps, ResourceAreaTest,
    ::testing::Values(
        RouteCase{"list",
                  "GET",
                  "/api/v1/personal-apps?user_id=local",
                  "",
                  200,
                  {"/apps/0/id", "/apps/0/name", "/apps/0/description", "/apps/0/category", "/apps/0/icon",
                   "/apps/0/enabled", "/apps/0/allow_copy", "/apps/0/allow_insert", "/apps/0/allow_export"}},
        RouteCase{"listWithoutUser", "GET", "/api/v1/personal-apps", "", 422, {}},
        RouteCase{"create",
                  "POST",
                  "/api/v1/personal-apps?user_id=local",
                  kToolDefinition,
                  201,
                  {"/id", "/name", "/system_instruction", "/max_tokens", "/enabled", "/version"}},
        RouteCase{"createWithoutName", "POST", "/api/v1/personal-apps?user_id=local", R"({"name": " "})", 422, {}},
        RouteCase{"createWithUnknownIcon",
                  "POST",
                  "/api/v1/personal-apps?user_id=local",
                  R"({"name": "X", "icon": "rocket"})",
                  422,
                  {}},
        RouteCase{"createWithTextForTokens",
                  "POST",
                  "/api/v1/personal-apps?user_id=local",
                  R"({"name": "X", "max_tokens": "800"})",
                  422,
                  {}},
        RouteCase{"get",
                  "GET",
                  "/api/v1/personal-apps/{app}?user_id=local",
                  "",
                  200,
                  {"/name", "/description", "/category", "/icon", "/system_instruction", "/input_type", "/output_type",
                   "/tone", "/length", "/model", "/temperature", "/max_tokens", "/allow_copy", "/allow_insert",
                   "/allow_export"}},
        RouteCase{"getUnknown", "GET", "/api/v1/personal-apps/papp-999?user_id=local", "", 404, {}},
        RouteCase{"update", "PUT", "/api/v1/personal-apps/{app}?user_id=local", kToolDefinition, 200, {"/version"}},
        RouteCase{"preview",
                  "POST",
                  "/api/v1/personal-apps/preview?user_id=local",
                  std::string(R"({"text": "Some text.", "tool": )") + kToolDefinition + "}",
                  200,
                  {"/output_text", "/message"}},
        RouteCase{"run",
                  "POST",
                  "/api/v1/personal-apps/{app}/execute?user_id=local",
                  R"({"text": "One. Two. Three."})",
                  200,
                  {"/output_text", "/message", "/allow_copy", "/allow_insert", "/allow_export"}},
        RouteCase{
            "duplicate", "POST", "/api/v1/personal-apps/{app}/duplicate?user_id=local", "{}", 201, {"/id", "/name"}},
        RouteCase{"disable", "POST", "/api/v1/personal-apps/{app}/disable?user_id=local", "{}", 200, {"/enabled"}},
        RouteCase{"enable", "POST", "/api/v1/personal-apps/{app}/enable?user_id=local", "{}", 200, {"/enabled"}},
        RouteCase{"versions",
                  "GET",
                  "/api/v1/personal-apps/{app}/versions?user_id=local",
                  "",
                  200,
                  {"/versions/0/version", "/versions/0/snapshot/name"}},
        RouteCase{"export",
                  "GET",
                  "/api/v1/personal-apps/{app}/export?user_id=local",
                  "",
                  200,
                  {"/name", "/system_instruction", "/allow_export"}},
        RouteCase{"import", "POST", "/api/v1/personal-apps/import?user_id=local", kToolDefinition, 201, {"/id"}},
        RouteCase{"importNotAnObject", "POST", "/api/v1/personal-apps/import?user_id=local", "[1]", 400, {}},
        RouteCase{"delete", "DELETE", "/api/v1/personal-apps/{app}?user_id=local", "", 204, {}}));

// Pointers such as /meetings/0/id need at least one element, so these rows hold only because a
// meeting with a transcript segment, notes and an output has been seeded. In the search row the
// plus sign is the query-string form of a space. The two export rows differ in what exists:
// meeting_notes has been generated for the seeded meeting and can be exported, while no
// meeting_agenda has, which gives 404. An app_id or context_type the server doesn't know gives 422
// instead, as does a meeting created without consent or with a time that can't be parsed.
INSTANTIATE_TEST_SUITE_P(
    Meetings, ResourceAreaTest,
    ::testing::Values(
        RouteCase{"list",
                  "GET",
                  "/api/v1/meetings",
                  "",
                  200,
                  {"/meetings/0/id", "/meetings/0/title", "/meetings/0/status", "/meetings/0/participants",
                   "/meetings/0/segment_count", "/meetings/0/created_at", "/meetings/0/scheduled_for",
                   "/meetings/0/start_time"}},
        RouteCase{"search", "GET", "/api/v1/meetings?q=weekly+sync", "", 200, {"/meetings/0/id"}},
        RouteCase{"create",
                  "POST",
                  "/api/v1/meetings",
                  R"({"title": "Kick-off", "participants": "", "agenda": "", "language": "en", "audio_source": "both",
                      "consent_acknowledged": true, "keep_audio": true, "scheduled_for": "2026-03-05T13:07:00.000Z"})",
                  201,
                  {"/id", "/title", "/status", "/scheduled_for", "/agenda", "/keep_audio"}},
        RouteCase{"createWithoutConsent",
                  "POST",
                  "/api/v1/meetings",
                  R"({"title": "X", "consent_acknowledged": false})",
                  422,
                  {}},
        RouteCase{"createWithBadTime",
                  "POST",
                  "/api/v1/meetings",
                  R"({"title": "X", "consent_acknowledged": true, "scheduled_for": "next week"})",
                  422,
                  {}},
        RouteCase{"get", "GET", "/api/v1/meetings/{meeting}", "", 200, {"/id", "/status", "/segment_count"}},
        RouteCase{"getUnknown", "GET", "/api/v1/meetings/mtg-999", "", 404, {}},
        RouteCase{"patch", "PATCH", "/api/v1/meetings/{meeting}", R"({"title": "Renamed"})", 200, {"/title"}},
        RouteCase{"transcript",
                  "GET",
                  "/api/v1/meetings/{meeting}/transcript",
                  "",
                  200,
                  {"/0/id", "/0/text", "/0/speaker_label", "/0/start_ms", "/0/end_ms"}},
        RouteCase{"patchSegment",
                  "PATCH",
                  "/api/v1/meetings/{meeting}/transcript/{segment}",
                  R"({"speaker_label": "Ben"})",
                  200,
                  {"/speaker_label"}},
        RouteCase{"patchUnknownSegment",
                  "PATCH",
                  "/api/v1/meetings/{meeting}/transcript/seg-999",
                  R"({"text": "x"})",
                  404,
                  {}},
        RouteCase{"notes",
                  "GET",
                  "/api/v1/meetings/{meeting}/notes",
                  "",
                  200,
                  {"/0/id", "/0/content/summary", "/0/content/topics", "/0/content/key_points", "/0/content/decisions",
                   "/0/content/actions", "/0/content/questions", "/0/provisional"}},
        RouteCase{"patchNotes",
                  "PATCH",
                  "/api/v1/meetings/{meeting}/notes/{notes}",
                  R"({"content": {"summary": "S", "topics": [], "key_points": [], "decisions": [], "actions": [],
                      "questions": [], "provisional": false}, "provisional": false})",
                  200,
                  {"/content/summary", "/provisional"}},
        RouteCase{"outputs",
                  "GET",
                  "/api/v1/meetings/{meeting}/outputs",
                  "",
                  200,
                  {"/0/id", "/0/app_id", "/0/content", "/0/stale", "/0/version"}},
        RouteCase{"generate",
                  "POST",
                  "/api/v1/meetings/{meeting}/generate",
                  R"({"app_id": "meeting_followup"})",
                  201,
                  {"/id", "/app_id", "/content", "/version"}},
        RouteCase{
            "generateUnknown", "POST", "/api/v1/meetings/{meeting}/generate", R"({"app_id": "meeting_poem"})", 422, {}},
        RouteCase{"patchOutput",
                  "PATCH",
                  "/api/v1/meetings/{meeting}/outputs/{output}",
                  R"({"content": "Edited"})",
                  200,
                  {"/content"}},
        RouteCase{"exportTranscript",
                  "POST",
                  "/api/v1/meetings/{meeting}/export",
                  R"({"kind": "transcript", "format": "csv"})",
                  200,
                  {"/id", "/filename"}},
        RouteCase{"exportDocument",
                  "POST",
                  "/api/v1/meetings/{meeting}/export",
                  R"({"kind": "meeting_notes", "format": "docx"})",
                  200,
                  {"/id", "/filename"}},
        RouteCase{"exportMissingDocument",
                  "POST",
                  "/api/v1/meetings/{meeting}/export",
                  R"({"kind": "meeting_agenda", "format": "pdf"})",
                  404,
                  {}},
        RouteCase{
            "context", "GET", "/api/v1/meetings/{meeting}/context?context_type=full_transcript", "", 200, {"/text"}},
        RouteCase{"contextUnknownType", "GET", "/api/v1/meetings/{meeting}/context?context_type=gossip", "", 422, {}},
        RouteCase{"delete", "DELETE", "/api/v1/meetings/{meeting}", "", 204, {}}));

// A corpus can be built from uploads, from pasted text or from both, but not from nothing: an
// empty file_ids together with text of one space gives 422, so blank text counts as absent. The
// type of an id is told apart from its existence: the number 1 in file_ids is malformed and gives
// 422, while the well-formed "file-999" matches no upload and gives 404.
INSTANTIATE_TEST_SUITE_P(
    Literature, ResourceAreaTest,
    ::testing::Values(
        RouteCase{"index",
                  "POST",
                  "/api/v1/literature/corpus",
                  R"({"file_ids": ["{upload}", "{other}"], "text": "Smith 2020"})",
                  201,
                  {"/corpus_id", "/document_count", "/status"}},
        RouteCase{"indexPastedTextOnly",
                  "POST",
                  "/api/v1/literature/corpus",
                  R"({"file_ids": [], "text": "Smith 2020"})",
                  201,
                  {"/corpus_id"}},
        RouteCase{"indexNothing", "POST", "/api/v1/literature/corpus", R"({"file_ids": [], "text": " "})", 422, {}},
        RouteCase{"indexUnknownPaper",
                  "POST",
                  "/api/v1/literature/corpus",
                  R"({"file_ids": ["file-999"], "text": ""})",
                  404,
                  {}},
        RouteCase{
            "indexWithNumberIds", "POST", "/api/v1/literature/corpus", R"({"file_ids": [1], "text": ""})", 422, {}},
        RouteCase{"list", "GET", "/api/v1/literature/corpus", "", 200, {"/corpora/0/corpus_id"}},
        RouteCase{"get", "GET", "/api/v1/literature/corpus/{corpus}", "", 200, {"/corpus_id", "/file_ids"}},
        RouteCase{"cancel", "POST", "/api/v1/literature/corpus/{corpus}/cancel", "{}", 200, {"/cancelled", "/status"}},
        RouteCase{"cancelUnknown", "POST", "/api/v1/literature/corpus/corpus-999/cancel", "{}", 404, {}},
        RouteCase{"delete", "DELETE", "/api/v1/literature/corpus/{corpus}", "", 204, {}}));

// The collection answers with and without the trailing slash, for both GET and POST, and both
// spellings are pinned because a router may treat them as different paths. A project created from
// a title and a discipline already carries a milestone with a due_label. The "get" row reads
// /analyses/0, so the seeded project must have had a run. Input values must be strings: the number
// 3 for "text" gives 422. For the reviewer app, revision_evidence holding one space counts as
// missing and also gives 422.
INSTANTIATE_TEST_SUITE_P(
    ResearchProjects, ResourceAreaTest,
    ::testing::Values(
        RouteCase{"list",
                  "GET",
                  "/api/v1/research-projects",
                  "",
                  200,
                  {"/projects/0/id", "/projects/0/title", "/projects/0/discipline"}},
        RouteCase{"listWithSlash", "GET", "/api/v1/research-projects/", "", 200, {"/projects/0/id"}},
        RouteCase{"create",
                  "POST",
                  "/api/v1/research-projects",
                  R"({"title": "New", "discipline": "Biology"})",
                  201,
                  {"/id", "/title", "/confidentiality_note", "/documents", "/milestones/0/due_label"}},
        RouteCase{"createWithSlash", "POST", "/api/v1/research-projects/", R"({"title": "New"})", 201, {"/id"}},
        RouteCase{"createWithoutTitle", "POST", "/api/v1/research-projects", R"({"title": ""})", 422, {}},
        RouteCase{
            "get",
            "GET",
            "/api/v1/research-projects/{project}",
            "",
            200,
            {"/id", "/title", "/discipline", "/research_problem", "/research_questions", "/objectives",
             "/confidentiality_note", "/documents", "/notes", "/analyses/0/app_id", "/analyses/0/used_project_context",
             "/analyses/0/result_text", "/outputs", "/tasks", "/milestones/0/title", "/milestones/0/status"}},
        RouteCase{"getUnknown", "GET", "/api/v1/research-projects/proj-999", "", 404, {}},
        RouteCase{"patch",
                  "PATCH",
                  "/api/v1/research-projects/{project}",
                  R"({"objectives": "Sleep more"})",
                  200,
                  {"/objectives"}},
        RouteCase{"attach",
                  "POST",
                  "/api/v1/research-projects/{project}/documents",
                  R"({"file_id": "{csv}", "kind": "dataset"})",
                  201,
                  {"/kind", "/filename", "/version"}},
        RouteCase{"attachUnknownFile",
                  "POST",
                  "/api/v1/research-projects/{project}/documents",
                  R"({"file_id": "file-999", "kind": "paper"})",
                  404,
                  {}},
        RouteCase{"note",
                  "POST",
                  "/api/v1/research-projects/{project}/notes",
                  R"({"title": "Note", "content": "Remember"})",
                  201,
                  {"/title", "/content"}},
        RouteCase{
            "noteWithoutContent", "POST", "/api/v1/research-projects/{project}/notes", R"({"title": "Note"})", 422, {}},
        RouteCase{"task",
                  "POST",
                  "/api/v1/research-projects/{project}/tasks",
                  R"({"title": "Fix Table 2", "kind": "revision", "status": "pending"})",
                  201,
                  {"/status", "/title"}},
        RouteCase{
            "run",
            "POST",
            "/api/v1/research-projects/{project}/execute",
            R"({"app_id": "qx_abstract_writer", "use_project_context": false, "inputs": {"abstract_style": "structured"}})",
            200,
            {"/result/text", "/result/content/text", "/analysis/id", "/analysis/result_text", "/deduplicated"}},
        RouteCase{"runWithNumberInput",
                  "POST",
                  "/api/v1/research-projects/{project}/execute",
                  R"({"app_id": "qx_abstract_writer", "inputs": {"text": 3}})",
                  422,
                  {}},
        RouteCase{"reviewerPairWithoutEvidence",
                  "POST",
                  "/api/v1/research-projects/{project}/execute",
                  R"({"app_id": "qx_response_to_reviewers", "inputs": {"reviewer_comments": "Fix it", "revision_evidence": " "}})",
                  422,
                  {}},
        RouteCase{"reviewerPairWithBoth",
                  "POST",
                  "/api/v1/research-projects/{project}/execute",
                  R"({"app_id": "qx_reviewer_response_drafter", "inputs": {"reviewer_comments": "a", "revision_evidence": "b"}})",
                  200,
                  {"/result/text", "/analysis/id"}},
        RouteCase{
            "saveOutput",
            "POST",
            "/api/v1/research-projects/{project}/outputs",
            R"({"analysis_id": "{analysis}", "app_id": "qx_research_question_builder", "title": "Approved", "content": "Q"})",
            201,
            {"/id", "/title", "/content"}},
        RouteCase{"saveOutputOfUnknownAnalysis",
                  "POST",
                  "/api/v1/research-projects/{project}/outputs",
                  R"({"analysis_id": "ana-999", "app_id": "x", "title": "T", "content": "Q"})",
                  404,
                  {}},
        RouteCase{"analyses", "GET", "/api/v1/research-projects/{project}/analyses", "", 200, {"/0/id"}},
        RouteCase{"delete", "DELETE", "/api/v1/research-projects/{project}", "", 204, {}}));

// Some pointers fix positions in the tool list: /tools/19/id needs at least twenty tools, the tool
// at index 1 must have an option with choices and a default, and the one at index 5 must carry
// needs_second_file. Reordering the list can therefore break the first row. Executing needs an
// explicit approve; leaving it out gives 422 with an otherwise complete request. The
// record_matcher row does approve, so its 422 comes from the empty second_file_id. An unknown
// sheet gives 404, whereas an unknown tool or option value gives 422.
INSTANTIATE_TEST_SUITE_P(
    Sheets, ResourceAreaTest,
    ::testing::Values(
        RouteCase{"tools",
                  "GET",
                  "/api/v1/sheets/tools",
                  "",
                  200,
                  {"/tools/19/id", "/tools/0/name", "/tools/0/description", "/tools/0/icon", "/tools/0/options",
                   "/tools/1/options/0/choices", "/tools/1/options/0/default", "/tools/5/needs_second_file",
                   "/tools/0/implemented"}},
        RouteCase{"inspect",
                  "POST",
                  "/api/v1/sheets/workspace/inspect",
                  R"({"file_id": "{csv}", "sheet": ""})",
                  200,
                  {"/sheets/0", "/sheet", "/columns/0/letter", "/columns/0/name", "/columns/0/type",
                   "/preview_rows/0/row", "/preview_rows/0/cells/0", "/warnings", "/preview_text"}},
        RouteCase{"inspectUnknownSheet",
                  "POST",
                  "/api/v1/sheets/workspace/inspect",
                  R"({"file_id": "{csv}", "sheet": "Other"})",
                  404,
                  {}},
        RouteCase{"plan",
                  "POST",
                  "/api/v1/sheets/workspace/plan",
                  R"({"tool_id": "data_cleaner", "file_id": "{csv}", "sheet": "staff", "instruction": "Trim names",
                      "second_file_id": "", "options": {}})",
                  200,
                  {"/executable", "/changes/0", "/warnings", "/summary", "/preview_text"}},
        RouteCase{"planUnknownTool",
                  "POST",
                  "/api/v1/sheets/workspace/plan",
                  R"({"tool_id": "magic", "file_id": "{csv}", "sheet": "", "instruction": "x", "options": {}})",
                  422,
                  {}},
        RouteCase{"planUnknownOption",
                  "POST",
                  "/api/v1/sheets/workspace/plan",
                  R"({"tool_id": "duplicate_finder", "file_id": "{csv}", "sheet": "", "instruction": "x",
                      "options": {"match": "vague"}})",
                  422,
                  {}},
        RouteCase{"execute",
                  "POST",
                  "/api/v1/sheets/workspace/execute",
                  R"({"tool_id": "data_cleaner", "file_id": "{csv}", "sheet": "", "instruction": "Trim names",
                      "second_file_id": "", "options": {}, "approve": true})",
                  200,
                  {"/id", "/filename", "/preview_text", "/warnings"}},
        RouteCase{"executeWithoutApproval",
                  "POST",
                  "/api/v1/sheets/workspace/execute",
                  R"({"tool_id": "data_cleaner", "file_id": "{csv}", "sheet": "", "instruction": "Trim names",
                      "options": {}})",
                  422,
                  {}},
        RouteCase{"executeNeedingASecondWorkbook",
                  "POST",
                  "/api/v1/sheets/workspace/execute",
                  R"({"tool_id": "record_matcher", "file_id": "{csv}", "sheet": "", "instruction": "Match",
                      "second_file_id": "", "options": {}, "approve": true})",
                  422,
                  {}}));

// --- Behaviour beyond the shapes --------------------------------------------------------------

class ResourceBehaviourTest : public RoutesTest {};

// Checks isolation from both sides, through the lists and through direct access by id. The seeds
// write as install A, and install B then sends the same requests. Only the install argument
// differs between the two calls, so a different answer can come from nothing else.
TEST_F(ResourceBehaviourTest, EveryInstallSeesOnlyItsOwnRecords) {
    seedUploads();
    seedMeeting();
    seedPersonalApp();
    seedProject();
    seedCorpus();
    // listPointer says where the array sits in the reply, since each family wraps its list under a
    // different key. The name appears only in failure messages, where it tells which family broke.
    struct Case {
        const char* name;
        std::string path;
        std::string listPointer;
    };
    const std::vector<Case> cases = {
        {"meetings", "/api/v1/meetings", "/meetings"},
        {"personalApps", "/api/v1/personal-apps?user_id=local", "/apps"},
        {"projects", "/api/v1/research-projects/", "/projects"},
        {"corpora", "/api/v1/literature/corpus", "/corpora"},
    };
    // A's list is checked to hold exactly one record so that B's empty list means something; if
    // the seeding had failed, both would be empty. B must get a real empty array and not null,
    // which is why the comparison is with Json::array() and not a size check.
    for (const Case& c : cases) {
        const Json mine = call("GET", c.path, {}, kInstallA).json();
        const Json theirs = call("GET", c.path, {}, kInstallB).json();
        EXPECT_EQ(mine[Json::json_pointer(c.listPointer)].size(), 1u) << c.name << ": " << mine.dump();
        EXPECT_EQ(theirs[Json::json_pointer(c.listPointer)], Json::array()) << c.name << ": " << theirs.dump();
    }
    const std::vector<std::string> records = {"/api/v1/meetings/{meeting}", "/api/v1/personal-apps/{app}?user_id=local",
                                              "/api/v1/research-projects/{project}",
                                              "/api/v1/literature/corpus/{corpus}"};
    // A's 200 shows that the record exists, so B's 404 can only come from ownership. The status is
    // the one an unknown id gets, so B can't learn from it that the id is in use. B's DELETE must
    // be refused in the same way; a route that checked the install only when reading would fail
    // here.
    for (const std::string& path : records) {
        EXPECT_EQ(call("GET", path, {}, kInstallA).status, 200) << path;
        EXPECT_EQ(call("GET", path, {}, kInstallB).status, 404) << path;
        EXPECT_EQ(call("DELETE", path, {}, kInstallB).status, 404) << path;
    }
    // The same install under another user id has its own tools too.
    EXPECT_EQ(call("GET", "/api/v1/personal-apps?user_id=someone", {}, kInstallA).json()["apps"], Json::array());
}

// Follows one tool through an update, a run, a disable, an export and an import. The steps share
// state and their order matters: the run expects the definition saved by the PUT, and the export
// is taken while the tool is disabled.
TEST_F(ResourceBehaviourTest, APersonalAppKeepsVersionsAndRunsOnlyWhileEnabled) {
    seedPersonalApp();
    // An ASSERT and not an EXPECT, because everything below describes the tool after this update
    // and would fail in confusing ways without it.
    ASSERT_EQ(call("PUT", "/api/v1/personal-apps/{app}?user_id=local", kToolDefinition).status, 200);
    // Versions come oldest first. Seeding makes version 1 with the name "Shorten" and the PUT adds
    // a second one named "Polish", so two entries are expected. The update must add a snapshot and
    // leave the first untouched. The size is asserted before the elements are read, since indexing
    // a const array beyond its end isn't allowed.
    const Json versions = call("GET", "/api/v1/personal-apps/{app}/versions?user_id=local").json()["versions"];
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0]["version"], 1);
    EXPECT_EQ(versions[0]["snapshot"]["name"], "Shorten");
    EXPECT_EQ(versions[1]["snapshot"]["name"], "Polish");

    // Runs the updated definition. Its length is empty, so both sentences must come back: "One.
    // Two." in, "One. Two." out. The allow_export flag is passed along with the result and mirrors
    // the definition.
    const Json run =
        call("POST", "/api/v1/personal-apps/{app}/execute?user_id=local", R"({"text": "One. Two."})").json();
    EXPECT_EQ(run["output_text"], "One. Two.");  // a plain-text tool of default length
    EXPECT_EQ(run["allow_export"], true);
    // Empty text is a valid input for a run and yields empty output, unlike an empty name on
    // creation, which is refused.
    EXPECT_EQ(
        call("POST", "/api/v1/personal-apps/{app}/execute?user_id=local", R"({"text": ""})").json()["output_text"], "");

    // The tool stays disabled from here to the end of the test. The run is then refused with 409,
    // since the request itself is well formed and only the state of the tool stands in the way.
    // The code app_disabled lets a client tell this from other conflicts.
    call("POST", "/api/v1/personal-apps/{app}/disable?user_id=local", "{}");
    const HttpResult refused = call("POST", "/api/v1/personal-apps/{app}/execute?user_id=local", R"({"text": "x"})");
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.json()["error"]["code"], "app_disabled");

    // The exported definition must carry neither the record's id nor its user, so it can be
    // imported as a separate tool. Export still works on a disabled tool: only running is blocked.
    const Json exported = call("GET", "/api/v1/personal-apps/{app}/export?user_id=local").json();
    EXPECT_FALSE(exported.contains("id"));
    EXPECT_FALSE(exported.contains("user_id"));
    // Sends the export back unchanged, which checks that the two formats fit together. The import
    // must create a new record and not overwrite the original, hence a different id with the same
    // name, "Polish".
    const Json imported = callJson("POST", "/api/v1/personal-apps/import?user_id=local", exported).json();
    EXPECT_NE(imported["id"], ids["app"]);
    EXPECT_EQ(imported["name"], "Polish");
}

// Traces one seeded transcript segment into notes, context, documents and a CSV export, then edits
// the segment and checks what follows. The wording of the seeded meeting is part of the
// expectations, so changing seedMeeting() means changing them too.
TEST_F(ResourceBehaviourTest, MeetingNotesAndDocumentsAreWrittenFromTheTranscript) {
    seedMeeting();
    // The segment holds two sentences and each ends up in a different list: "We agreed to hire two
    // students." is a decision, and "Ana will send the offer by Friday." is an action whose owner,
    // Ana, is taken out as a field of its own. The full sentence is kept as the text in both
    // cases.
    const Json notes = call("GET", "/api/v1/meetings/{meeting}/notes").json()[0]["content"];
    EXPECT_EQ(notes["decisions"][0]["text"], "We agreed to hire two students.");
    EXPECT_EQ(notes["actions"][0]["text"], "Ana will send the offer by Friday.");
    EXPECT_EQ(notes["actions"][0]["owner"], "Ana");
    EXPECT_EQ(notes["topics"], Json::array({"Budget", "Hiring"}));

    EXPECT_EQ(call("GET", "/api/v1/meetings/{meeting}").json()["segment_count"], 1);
    // The context is plain text with one segment as "[start] speaker: text". Both sentences sit
    // behind a single prefix, which agrees with the segment_count of 1 above.
    const std::string transcript =
        call("GET", "/api/v1/meetings/{meeting}/context?context_type=full_transcript").json()["text"];
    EXPECT_EQ(transcript, "[01:02] Ana: We agreed to hire two students. Ana will send the offer by Friday.");

    // A second generation is the next version; a transcript edit makes the documents stale.
    EXPECT_EQ(call("POST", "/api/v1/meetings/{meeting}/generate", R"({"app_id": "meeting_notes"})").json()["version"],
              2);
    // Changes the words that the documents were generated from. The documents aren't rewritten by
    // this; they are only marked stale.
    call("PATCH", "/api/v1/meetings/{meeting}/transcript/{segment}", R"({"text": "We agreed on nothing."})");
    // At least one output exists here, because the generate call above has just made one, so the
    // loop can't pass by being empty. Every output must be stale, including the newest version.
    for (const Json& output : call("GET", "/api/v1/meetings/{meeting}/outputs").json()) {
        EXPECT_EQ(output["stale"], true);
    }

    // Exported after the edit, so the CSV must show the new text. An export of the transcript
    // reads its current state and doesn't depend on the stale documents.
    const Json exported =
        call("POST", "/api/v1/meetings/{meeting}/export", R"({"kind": "transcript", "format": "csv"})").json();
    // The export call answers only with a record, and the content is fetched by its id from the
    // documents route. The id has to go from std::string to QString to be joined to the path.
    const HttpResult file = get(QStringLiteral("/api/v1/documents/") + fromStd(exported["id"].get<std::string>()) +
                                QStringLiteral("/file"));
    // The whole body is compared, so the header row, the column order and the line ends are all
    // fixed. The rows end in CRLF, as is usual for CSV, and the last row has one too.
    EXPECT_EQ(file.body, "Start,Speaker,Text\r\n01:02,Ana,We agreed on nothing.\r\n");
}

// A run is reused when nothing it depends on has changed. The first half repeats a run and expects
// the stored analysis, and the second changes the project and expects a new one.
TEST_F(ResourceBehaviourTest, AProjectRunRepeatedOnAnUnchangedProjectIsDeduplicated) {
    seedProject();
    // This has to stay the same request that seedProject() has already run, because the first
    // reply is expected to be that analysis. A different app or input text here or in the seed
    // would make the first call a new run. The project context is switched on, which is what makes
    // the note added later matter.
    const std::string run = R"({"app_id": "qx_research_question_builder", "use_project_context": true,
                                "inputs": {"text": "Sharpen the question"}})";
    const Json again = call("POST", "/api/v1/research-projects/{project}/execute", run).json();
    EXPECT_EQ(again["deduplicated"], true);
    EXPECT_EQ(again["analysis"]["id"], ids["analysis"]);

    // The request below is the same as before and only the project differs. As the run uses the
    // project context, the earlier result no longer answers it, and a new analysis must be stored.
    call("POST", "/api/v1/research-projects/{project}/notes", R"({"title": "Note", "content": "New context"})");
    const Json fresh = call("POST", "/api/v1/research-projects/{project}/execute", run).json();
    EXPECT_EQ(fresh["deduplicated"], false);
    EXPECT_NE(fresh["analysis"]["id"], ids["analysis"]);
    // The seeded run and the run after the note make two analyses. The deduplicated call in
    // between must not have added a third.
    EXPECT_EQ(call("GET", "/api/v1/research-projects/{project}").json()["analyses"].size(), 2u);
}

// Takes one small CSV through inspect, plan, execute and download. It has a header, one row for
// Ana with spaces around the name, and two identical rows for Ben, which are what the duplicate
// finder has to detect.
TEST_F(ResourceBehaviourTest, ASheetsExecutionWritesANewCsvAndLeavesTheUpload) {
    seedUploads();
    const Json inspect =
        call("POST", "/api/v1/sheets/workspace/inspect", R"({"file_id": "{csv}", "sheet": ""})").json();
    // The request left the sheet empty, so the server picks one itself. A CSV has no sheets of its
    // own, and the name used here, "staff", is also the stem of the output file name below.
    EXPECT_EQ(inspect["sheet"], "staff");
    // Compares the whole object, so a member added to the column description would fail here.
    // Column types are worked out from the cell values, because a CSV carries none: Amount holds
    // 10 and 5 and is a number, and Due holds ISO dates.
    EXPECT_EQ(inspect["columns"][1], Json::parse(R"({"letter": "B", "name": "Amount", "type": "number"})"));
    EXPECT_EQ(inspect["columns"][2]["type"], "date");
    // Row numbers are those of the spreadsheet: the header is row 1, so the first data row is 2.
    // The cells stay strings even in a number column, and the spaces in " Ana " are kept, so the
    // preview shows the data as it was uploaded.
    EXPECT_EQ(inspect["preview_rows"][0], Json::parse(R"({"row": 2, "cells": [" Ana ", "10", "2026-01-02"]})"));

    const Json plan = call("POST", "/api/v1/sheets/workspace/plan",
                           R"({"tool_id": "duplicate_finder", "file_id": "{csv}", "sheet": "", "instruction": "",
                               "second_file_id": "", "options": {}})")
                          .json();
    EXPECT_EQ(plan["executable"], false);  // no instruction yet

    // The instruction is now filled in and approve is set, both of which an execution needs. With
    // "exact", rows are compared as they stand.
    const Json result =
        call("POST", "/api/v1/sheets/workspace/execute",
             R"({"tool_id": "duplicate_finder", "file_id": "{csv}", "sheet": "", "instruction": "Find them",
                                 "second_file_id": "", "options": {"match": "exact"}, "approve": true})")
            .json();
    // The name joins the source's stem and the tool id: "staff" and "duplicate_finder" give
    // "staff-duplicate_finder.csv".
    EXPECT_EQ(result["filename"], "staff-duplicate_finder.csv");
    const HttpResult file = get(QStringLiteral("/api/v1/files/") + fromStd(result["id"].get<std::string>()));
    // Only the repeat is marked: Ben's first row gets "no" and the identical second one "yes". No
    // row is removed and the spaces around Ana stay. The output uses CRLF, while the upload uses
    // LF. The literal is in two pieces that the compiler joins, so " Ana " and ",10" form one
    // line.
    EXPECT_EQ(file.body,
              "Name,Amount,Due,Duplicate\r\n Ana "
              ",10,2026-01-02,no\r\nBen,5,2026-02-03,no\r\nBen,5,2026-02-03,yes\r\n");
    // The upload must still match byte for byte, with its LF line ends and without the Duplicate
    // column. This shows that the result was written to a new file and not over the source.
    const HttpResult upload = get(QStringLiteral("/api/v1/files/") + fromStd(ids["csv"]));
    EXPECT_EQ(upload.body, "Name,Amount,Due\n Ana ,10,2026-01-02\nBen,5,2026-02-03\nBen,5,2026-02-03\n");
}

}  // namespace
}  // namespace quillon::backend::test
