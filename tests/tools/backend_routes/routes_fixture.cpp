/*
 * Builds the HTTP requests of the route tests, seeds the records they act on and checks table
 * cases against the replies. The seeds send their requests through call or upload and hand the
 * reply to idFrom, which pulls out one id for the shared ids map. fill later swaps each {name} in
 * a path or JSON body for that id, so a seed has to run before a request that names its records.
 * expectCase runs one table row through the same path and compares status and members.
 */
#include "tests/tools/backend_routes/routes_fixture.h"

namespace quillon::backend::test {

namespace {
// Used in the Content-Type header and in the delimiters between parts, which must agree. A part
// body must not contain this text after a line break and two dashes, or the part would end there.
const QByteArray kBoundary = "test-boundary-7MA4YWxkTrZu0gW";

// The id at `pointer` of a seeding reply; a seed that fails fails the test here, by name.
std::string idFrom(const HttpResult& result, const char* pointer) {
    const Json reply = result.json();
    const Json::json_pointer at(pointer);
    // contains is checked before the element is read, because indexing a const Json at a missing
    // pointer does not yield a null to test.
    if (result.status < 200 || result.status > 299 || !reply.contains(at) || !reply[at].is_string()) {
        // ADD_FAILURE marks the test failed but does not stop it, so the caller stores an empty id
        // and later requests go out with nothing in place of the placeholder.
        ADD_FAILURE() << "seed failed (" << result.status << "): " << result.body.toStdString();
        return {};
    }
    return reply[at].get<std::string>();
}
}  // namespace

// Path and body both go through fill, which puts ids in verbatim, without JSON or percent
// escaping. An empty install drops the version and product headers too, not just the key.
HttpResult RoutesTest::call(const QByteArray& method, const std::string& path, const std::string& body,
                            const QByteArray& install, const RawHeaders& extra) {
    FetchOptions options;
    options.method = method;
    options.body = QByteArray::fromStdString(fill(body));
    options.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    if (!install.isEmpty()) {
        options.headers.append(qMakePair(QByteArray("X-Vornik-Install"), QByteArray(install)));
        options.headers.append(qMakePair(QByteArray("X-Vornik-Version"), QByteArray("0.1.0")));
        options.headers.append(qMakePair(QByteArray("X-Zeph-Product"), QByteArray("quillon")));
    }
    // Appended after the standard headers without replacing them, so an extra header of the same
    // name is added as a second entry.
    options.headers.append(extra);
    return fetch(nam, url(fromStd(fill(path))), options);
}

HttpResult RoutesTest::callJson(const QByteArray& method, const std::string& path, const Json& body,
                                const QByteArray& install) {
    return call(method, path, body.dump(), install);
}

// Only the path is filled here; part bodies go out byte for byte, so a {name} inside an uploaded
// file stays as it is.
HttpResult RoutesTest::postForm(const std::string& path, const std::vector<FormPart>& parts,
                                const QByteArray& install) {
    QByteArray body;
    for (const FormPart& part : parts) {
        body += "--" + kBoundary + "\r\nContent-Disposition: " + part.disposition + "\r\n";
        if (!part.contentType.isEmpty()) body += "Content-Type: " + part.contentType + "\r\n";
        body += "\r\n" + part.body + "\r\n";
    }
    // The closing delimiter differs from the others by its two trailing dashes. With no parts the
    // body is this line alone.
    body += "--" + kBoundary + "--\r\n";
    FetchOptions options;
    options.method = "POST";
    options.body = body;
    options.headers = {{"Accept", "application/json"},
                       {"Content-Type", "multipart/form-data; boundary=\"" + kBoundary + "\""}};
    if (!install.isEmpty()) options.headers.append(qMakePair(QByteArray("X-Vornik-Install"), QByteArray(install)));
    return fetch(nam, url(fromStd(fill(path))), options);
}

HttpResult RoutesTest::upload(const std::string& kind, const QByteArray& filename, const QByteArray& bytes) {
    return postForm("/api/v1/" + kind + "/import",
                    {{"form-data; name=\"file\"; filename=\"" + filename + "\"", bytes, {}}});
}

void RoutesTest::seedUploads() {
    ids["upload"] = idFrom(upload("reader", "paper.txt", kPaperText), "/id");
    // The second version is the first paper plus two lines at the end, so the two differ by an
    // addition only.
    ids["other"] =
        idFrom(upload("reader", "paper-v2.txt", QByteArray(kPaperText) + "Discussion\nA new closing line.\n"), "/id");
    // Three data rows, but only two distinct ones: Ben is repeated, and Ana is padded with spaces.
    ids["csv"] = idFrom(
        upload("sheets", "staff.csv", "Name,Amount,Due\n Ana ,10,2026-01-02\nBen,5,2026-02-03\nBen,5,2026-02-03\n"),
        "/id");
}

// The meeting comes first because the later paths contain {meeting}, and the transcript is added
// before the output is generated.
void RoutesTest::seedMeeting() {
    ids["meeting"] = idFrom(call("POST", "/api/v1/meetings",
                                 R"({"title": "Weekly sync", "participants": "Ana, Ben", "agenda": "Budget\nHiring",
                                  "language": "en", "audio_source": "microphone", "consent_acknowledged": true,
                                  "keep_audio": false})"),
                            "/id");
    ids["segment"] = idFrom(call("POST", "/api/v1/meetings/{meeting}/transcript",
                                 R"({"text": "We agreed to hire two students. Ana will send the offer by Friday.",
                              "speaker_label": "Ana", "start_ms": 62000})"),
                            "/id");
    // Nothing is posted for the notes: the reply is an array and /0/id takes its first entry, so
    // an empty array counts as a failed seed.
    ids["notes"] = idFrom(call("GET", "/api/v1/meetings/{meeting}/notes"), "/0/id");
    ids["output"] =
        idFrom(call("POST", "/api/v1/meetings/{meeting}/generate", R"({"app_id": "meeting_notes"})"), "/id");
}

void RoutesTest::seedPersonalApp() {
    ids["app"] = idFrom(call("POST", "/api/v1/personal-apps?user_id=local",
                             R"({"name": "Shorten", "description": "Makes it short", "category": "writing",
                          "icon": "edit", "system_instruction": "Shorten the text.", "input_type": "selection",
                          "output_type": "markdown", "tone": "", "length": "short", "model": "",
                          "temperature": 0.2, "max_tokens": 800, "allow_copy": true, "allow_insert": true,
                          "allow_export": false})"),
                        "/id");
}

void RoutesTest::seedProject() {
    ids["project"] =
        idFrom(call("POST", "/api/v1/research-projects",
                    R"({"title": "Sleep study", "discipline": "Psychology", "research_problem": "Students sleep little",
                              "research_questions": "Does tracking help?", "objectives": "Measure sleep"})"),
               "/id");
    ids["analysis"] = idFrom(call("POST", "/api/v1/research-projects/{project}/execute",
                                  R"({"app_id": "qx_research_question_builder", "use_project_context": true,
                               "inputs": {"text": "Sharpen the question"}})"),
                             "/analysis/id");
}

// Without seedUploads first, fill knows no such name and the literal text {upload} would be sent
// as the file id.
void RoutesTest::seedCorpus() {
    ids["corpus"] =
        idFrom(call("POST", "/api/v1/literature/corpus", R"({"file_ids": ["{upload}"], "text": ""})"), "/corpus_id");
}

void RoutesTest::seedRenderedFiles() {
    ids["doc"] = idFrom(
        call(
            "POST", "/api/v1/documents/render",
            R"({"document_type": "report", "title": "Q1: Plan/Budget", "preview_text": "# Plan\nText", "format": "pdf"})"),
        "/id");
    ids["deck"] =
        idFrom(call("POST", "/api/v1/presentations/render",
                    R"({"title": "Deck", "outline_text": "# Deck\n\n## One\n- a\n\n## Two\n- b", "theme": "ocean"})"),
               "/id");
    ids["taskfile"] = idFrom(
        call("POST", "/api/v1/tasks/export", R"({"text": "Ana will send the report by Friday.", "kind": "register"})"),
        "/id");
}

// Names missing from ids are left alone, and so are ordinary JSON braces, since only the exact
// text {name} matches.
std::string RoutesTest::fill(std::string text) const {
    for (const auto& [name, id] : ids) {
        const std::string placeholder = "{" + name + "}";
        for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
            text.replace(at, placeholder.size(), id);
            // Continues behind the inserted id, so an id that contained its own placeholder could
            // not loop forever.
            at += id.size();
        }
    }
    return text;
}

void RoutesTest::expectCase(const RouteCase& c) {
    const HttpResult result = call(c.method, c.path, c.body);
    EXPECT_EQ(result.status, c.status) << c.method.toStdString() << " " << fill(c.path) << ": "
                                       << result.body.toStdString();
    // An expected error must also carry error.code and error.message; the code's value is not
    // compared here.
    if (c.status >= 400) {
        const Json error = result.json();
        EXPECT_TRUE(error.contains("error") && error["error"].contains("code") && error["error"].contains("message"))
            << result.body.toStdString();
    }
    // Rows without members stop before the reply is parsed as a success body, so they also suit
    // replies that are not JSON.
    if (c.members.empty()) return;
    const Json reply = result.json();
    for (const std::string& member : c.members) {
        EXPECT_TRUE(reply.contains(Json::json_pointer(member)))
            << c.name << ": no " << member << " in " << reply.dump();
    }
}

}  // namespace quillon::backend::test
