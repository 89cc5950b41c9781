/*
 * Turns each meeting operation into one backend request and reads the JSON that comes back. A
 * method builds its path, with ids as encoded segments and query values as form components, adds a
 * body where it sends one, and awaits the shared client. List replies go through objectEntries,
 * which keeps the objects, and then recordsOf, which converts them in the same order. A single
 * meeting has to arrive as an object or the call throws, while edits, generation and deletion
 * ignore the reply's content.
 */
#include "app/core/api/meetings_api.h"

#include "app/core/api/api_client.h"
#include "app/core/api/api_exception.h"
#include "app/core/api/brindlex_api.h"
#include "app/core/kit/reply_messages.h"

#include <utility>

namespace quillon {

namespace {

constexpr char kMeetingsPath[] = "/api/v1/meetings";

// A query value as a form component: letters, digits and "-._~" kept, a blank as "+", every
// other byte of the UTF-8 text as %XX in capitals.
std::string formComponent(const QString& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char raw : value.toUtf8()) {
        // Plain char may be signed, and a byte from 0x80 up would then be negative, fail the range
        // tests and index kHex out of bounds after the shift.
        const auto byte = static_cast<unsigned char>(raw);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out += static_cast<char>(byte);
        } else if (byte == ' ') {
            // A "+" typed in the value is not in the kept set and goes out as "%2B", so the two
            // stay distinct.
            out += '+';
        } else {
            out += '%';
            // High half first, then low: "é" is the UTF-8 bytes C3 A9. For C3 the shift gives 12,
            // "C", and the mask gives 3, "3", so the whole letter becomes "%C3%A9".
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string meetingPath(const QString& id) {
    return std::string(kMeetingsPath) + "/" + ApiClient::pathSegment(toUtf8(id));
}

// For id "m1", part "notes" and partId "n2" this gives "/api/v1/meetings/m1/notes/n2". Both ids
// are encoded, but `part` is inserted as it stands, so it must be a fixed word that is valid in a
// path.
std::string partPath(const QString& id, const char* part, const QString& partId) {
    return meetingPath(id) + "/" + part + "/" + ApiClient::pathSegment(toUtf8(partId));
}

// The object entries of `reply` when it is a list; `key` names the member a wrapped list sits
// under, where the backend may wrap it.
std::vector<Json> objectEntries(const std::optional<Json>& reply, const char* key = nullptr) {
    // Points into `reply` and stays null when neither shape matches. The entries are copied out
    // below, so the result does not depend on the reply's lifetime.
    const Json* list = nullptr;
    if (reply && reply->is_array()) list = &*reply;
    // Without a key an object reply yields no entries; transcript() and outputs() call it that way
    // and accept a bare array only.
    if (key && reply && reply->is_object()) {
        const auto it = reply->find(key);
        if (it != reply->end() && it->is_array()) list = &*it;
    }
    std::vector<Json> entries;
    if (!list) return entries;
    for (const Json& element : *list) {
        if (element.is_object()) entries.push_back(element);
    }
    return entries;
}

// Record appears only in the return type and cannot be deduced, so callers name it; Read is
// deduced from the function passed.
template <typename Record, typename Read>
std::vector<Record> recordsOf(const std::vector<Json>& entries, Read read) {
    std::vector<Record> records;
    records.reserve(entries.size());
    for (const Json& entry : entries) records.push_back(read(entry));
    return records;
}

}  // namespace

std::string meetingListPath(const QString& query) {
    std::string path = kMeetingsPath;
    // An empty query must leave out "?q=" altogether. A query of one blank is not empty and
    // becomes "?q=+".
    if (query.isEmpty()) return path;
    return path + "?q=" + formComponent(query);
}

MeetingsApi::MeetingsApi(std::shared_ptr<BrindlexApi> api) : _api(std::move(api)) {}

QCoro::Task<std::vector<MeetingSummary>> MeetingsApi::listMeetings(QString query) {
    std::string path = meetingListPath(query);
    const std::optional<Json> reply = co_await _api->meetingsApi(std::move(path));
    co_return recordsOf<MeetingSummary>(objectEntries(reply, "meetings"), &MeetingSummary::fromJson);
}

QCoro::Task<MeetingSummary> MeetingsApi::createMeeting(NewMeeting meeting) {
    Json body = meeting.toJson();
    const std::optional<Json> reply = co_await _api->meetingsApi(kMeetingsPath, "POST", std::move(body));
    // A body-less or non-object reply throws even though the backend may already have created the
    // meeting, so a failure here does not prove that nothing was stored.
    if (!reply || !reply->is_object()) throw ApiException(kUnexpectedPayloadMessage);
    co_return MeetingSummary::fromJson(*reply);
}

QCoro::Task<MeetingSummary> MeetingsApi::meeting(QString id) {
    std::string path = meetingPath(id);
    const std::optional<Json> reply = co_await _api->meetingsApi(std::move(path));
    if (!reply || !reply->is_object()) throw ApiException(kMeetingReplyNotObjectMessage);
    co_return MeetingSummary::fromJson(*reply);
}

QCoro::Task<std::vector<TranscriptLine>> MeetingsApi::transcript(QString id) {
    std::string path = meetingPath(id) + "/transcript";
    const std::optional<Json> reply = co_await _api->meetingsApi(std::move(path));
    co_return recordsOf<TranscriptLine>(objectEntries(reply), &TranscriptLine::fromSavedSegment);
}

QCoro::Task<LiveNotes> MeetingsApi::notes(QString id) {
    std::string path = meetingPath(id) + "/notes";
    const std::optional<Json> reply = co_await _api->meetingsApi(std::move(path));
    // The emptiness test has to come before back(), which is undefined on an empty array. Only the
    // last entry is looked at: when it is not an object, earlier entries are not tried and the
    // notes come back empty.
    if (reply && reply->is_array() && !reply->empty() && reply->back().is_object()) {
        co_return LiveNotes::fromJson(reply->back());
    }
    co_return LiveNotes{};
}

QCoro::Task<std::vector<MeetingOutput>> MeetingsApi::outputs(QString id) {
    std::string path = meetingPath(id) + "/outputs";
    const std::optional<Json> reply = co_await _api->meetingsApi(std::move(path));
    co_return recordsOf<MeetingOutput>(objectEntries(reply), &MeetingOutput::fromJson);
}

QCoro::Task<QString> MeetingsApi::context(QString id, QString contextType) {
    // The type sits in the query, so it takes form encoding, while the id before it is a path
    // segment with its own encoding.
    std::string path = meetingPath(id) + "/context?context_type=" + formComponent(contextType);
    const std::optional<Json> reply = co_await _api->meetingsApi(std::move(path));
    if (!reply || !reply->is_object()) co_return QString();
    const auto it = reply->find("text");
    // A null text counts as no text; without this test it would go on to jsonTextForm with the
    // other values that are not strings.
    if (it == reply->end() || it->is_null()) co_return QString();
    co_return it->is_string() ? toQString(it->get<std::string>()) : toQString(jsonTextForm(*it));
}

QCoro::Task<> MeetingsApi::updateMeeting(QString id, std::optional<QString> title,
                                         std::optional<QString> participants) {
    Json body = Json::object();
    // An absent title is left out of the body, while an empty one is sent as "", so the two mean
    // different things to the backend. With neither value given the PATCH still goes out, with an
    // empty object.
    if (title) body["title"] = toUtf8(*title);
    if (participants) body["participants"] = toUtf8(*participants);
    std::string path = meetingPath(id);
    co_await _api->meetingsApi(std::move(path), "PATCH", std::move(body));
}

QCoro::Task<> MeetingsApi::updateSegment(QString id, QString segmentId, std::optional<QString> speakerLabel,
                                         std::optional<QString> text) {
    Json body = Json::object();
    if (text) body["text"] = toUtf8(*text);
    if (speakerLabel) body["speaker_label"] = toUtf8(*speakerLabel);
    std::string path = partPath(id, "transcript", segmentId);
    co_await _api->meetingsApi(std::move(path), "PATCH", std::move(body));
}

QCoro::Task<> MeetingsApi::updateNotes(QString id, QString notesId, Json content, std::optional<bool> provisional) {
    Json body = Json::object();
    body["content"] = std::move(content);
    // The optional itself is tested, not the flag in it: an explicit false is sent, and only an
    // absent value is left out. The content above is sent in either case, also when it is null.
    if (provisional) body["provisional"] = *provisional;
    std::string path = partPath(id, "notes", notesId);
    co_await _api->meetingsApi(std::move(path), "PATCH", std::move(body));
}

QCoro::Task<> MeetingsApi::updateOutput(QString id, QString outputId, QString content) {
    Json body = Json::object();
    body["content"] = toUtf8(content);
    std::string path = partPath(id, "outputs", outputId);
    co_await _api->meetingsApi(std::move(path), "PATCH", std::move(body));
}

QCoro::Task<> MeetingsApi::generate(QString id, QString appId) {
    Json body = Json::object();
    body["app_id"] = toUtf8(appId);
    std::string path = meetingPath(id) + "/generate";
    // The reply is dropped, so finishing without an exception says the request was accepted by the
    // client's rules, not what document came of it; outputs() reads the documents.
    co_await _api->meetingsApi(std::move(path), "POST", std::move(body));
}

QCoro::Task<std::optional<MeetingExportFile>> MeetingsApi::exportMeeting(QString id, QString format,
                                                                         QString kind) {
    Json body = Json::object();
    body["kind"] = toUtf8(kind);
    body["format"] = toUtf8(format);
    std::string path = meetingPath(id) + "/export";
    const std::optional<Json> reply = co_await _api->meetingsApi(std::move(path), "POST", std::move(body));
    if (!reply || !reply->is_object()) co_return std::nullopt;
    co_return MeetingExportFile::fromJson(*reply);
}

QCoro::Task<> MeetingsApi::deleteMeeting(QString id) {
    std::string path = meetingPath(id);
    co_await _api->meetingsApi(std::move(path), "DELETE");
}

}  // namespace quillon
