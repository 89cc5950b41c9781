// The fixture of the resource and file route tests: an in-process StandInBackend on a loopback
// port, requests as the client sends them (JSON with an install key, multipart uploads without
// one), and seeds that create the records a table of cases refers to by placeholder ("{meeting}"
// in a path or body becomes the id of the seeded meeting).
#pragma once

#include "tests/tools/backend/backend_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace quillon::backend::test {

inline const QByteArray kInstallA = "install-key-a-0123456789abcdefghijklmnopqrstu";
inline const QByteArray kInstallB = "install-key-b-0123456789abcdefghijklmnopqrstu";

// One request of an area's table and what its reply must hold.
struct RouteCase {
    const char* name;
    QByteArray method;
    std::string path;  // may hold {placeholders}
    std::string body;  // JSON text, may hold {placeholders}; empty for none
    int status;
    std::vector<std::string> members;  // JSON pointers that the reply must have
};
inline void PrintTo(const RouteCase& c, std::ostream* out) {
    *out << c.name;
}

// One part of a multipart body built by hand, so a test controls every byte.
struct FormPart {
    QByteArray disposition;  // the Content-Disposition value
    QByteArray body;
    QByteArray contentType;  // none when empty
};

class RoutesTest : public BackendTest {
protected:
    // A JSON request with the client headers and `install` as X-Vornik-Install (none when empty).
    HttpResult call(const QByteArray& method, const std::string& path, const std::string& body = {},
                    const QByteArray& install = kInstallA, const RawHeaders& extra = {});
    HttpResult callJson(const QByteArray& method, const std::string& path, const Json& body,
                        const QByteArray& install = kInstallA);
    // A multipart POST; like the client's imports it carries no install key unless given.
    HttpResult postForm(const std::string& path, const std::vector<FormPart>& parts, const QByteArray& install = {});
    // importAnalysis: one file part named "file".
    HttpResult upload(const std::string& kind, const QByteArray& filename, const QByteArray& bytes);

    // Seeds, each recording its ids under the names the tables use.
    void seedUploads();        // {upload} (a .txt paper), {other} (its second version), {csv}
    void seedMeeting();        // {meeting}, {segment}, {notes}, {output}
    void seedPersonalApp();    // {app}
    void seedProject();        // {project}, {analysis}
    void seedCorpus();         // {corpus} (needs the uploads)
    void seedRenderedFiles();  // {doc}, {deck}, {taskfile}

    std::string fill(std::string text) const;
    // Sends the case and checks its status and members.
    void expectCase(const RouteCase& c);

    std::map<std::string, std::string> ids;
};

inline constexpr char kPaperText[] =
    "Title page\n"
    "Abstract\n"
    "We study sleep. The sample held 40 students.\n"
    "Methods\n"
    "Students wore trackers for 14 days. Data must be deleted by 2026-09-01.\n"
    "Results\n"
    "Sleep rose by 20 minutes. The effect size is TBD.\n";

}  // namespace quillon::backend::test
