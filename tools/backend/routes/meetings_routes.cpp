// Saved meetings (REST): the meeting records of the note-taker with their transcript, notes and
// generated documents, the export of a meeting to a file, and a meeting's text as context for
// the office assistant. The live stream of a recording is another area's.
//
//   GET    /api/v1/meetings[?q=]                  -> {"meetings": [meeting, ...]}, newest first
//   POST   /api/v1/meetings {"title", "participants", "agenda", "language", "audio_source",
//          "consent_acknowledged": true, "keep_audio", "scheduled_for"?} -> 201 meeting
//   GET    /api/v1/meetings/{id}                  -> meeting
//   PATCH  /api/v1/meetings/{id} {"title"?, "participants"?, "agenda"?} -> meeting
//   DELETE /api/v1/meetings/{id}                  -> 204
//   GET    /api/v1/meetings/{id}/transcript       -> [{"id", "meeting_id", "text", "speaker_label",
//          "start_ms", "end_ms"}]
//   POST   /api/v1/meetings/{id}/transcript {"text", "speaker_label"?, "start_ms"?, "end_ms"?}
//          -> 201 segment (a way to fill a transcript without the live stream)
//   PATCH  /api/v1/meetings/{id}/transcript/{segmentId} {"text"?, "speaker_label"?} -> segment
//   GET    /api/v1/meetings/{id}/notes            -> [] or [notes]: {"id", "meeting_id",
//          "content": {"summary", "topics", "key_points", "decisions", "actions", "questions",
//          "provisional"}, "provisional", "updated_at"}; written from the transcript when first
//          asked for
//   PATCH  /api/v1/meetings/{id}/notes/{notesId} {"content", "provisional"?} -> notes
//   GET    /api/v1/meetings/{id}/outputs          -> [{"id", "meeting_id", "app_id", "content",
//          "stale", "version", "created_at"}]
//   POST   /api/v1/meetings/{id}/generate {"app_id"} -> 201 output, the next version of that
//          document
//   PATCH  /api/v1/meetings/{id}/outputs/{outputId} {"content"} -> output
//   POST   /api/v1/meetings/{id}/export {"kind": "transcript" | a document id, "format": "docx" |
//          "pdf" | "csv"} -> {"id", "filename", "format", "size", "kind"}; the file downloads
//          from GET /api/v1/documents/{id}/file
//   GET    /api/v1/meetings/{id}/context?context_type=agenda|full_transcript|actions|
//          combined_context -> {"meeting_id", "context_type", "text"}
//
// Stored per install key in the area "meetings": {"items": {id: {"meeting": {...},
// "transcript": [...], "notes": [...], "outputs": [...]}}}. A transcript edit marks every
// generated document stale.
#include "tools/backend/backend_context.h"
#include "tools/backend/files/rendered_document.h"
#include "tools/backend/memory_store.h"
#include "tools/backend/route_error.h"
#include "tools/backend/router.h"
#include "tools/backend/routes/route_areas.h"
#include "tools/backend/routes/route_helpers.h"

#include <QDateTime>

namespace quillon::backend {

namespace {

// Both caps are for writeNotes: the first limits the agenda lines taken as topics, the second the
// opening sentences taken as key points. Longer input is cut without an error.
constexpr int kMaxTopics = 4;
constexpr int kMaxKeyPoints = 6;

// Returns a reference into the store, so a handler changes a meeting by writing through it and has
// no save step. The empty object is made on first use, even by a read, so that callers can search
// or iterate it straight away.
Json& meetingItems(BackendContext& context, const Request& request) {
    Json& area = context.store.area(request.installKey(), "meetings");
    if (!area.contains("items")) area["items"] = Json::object();
    return area["items"];
}

// Looks up the meeting named by the path and hands back the live record, not a copy. It relies on
// notFound leaving by an exception, because the iterator is dereferenced right after it.
Json& requireMeeting(BackendContext& context, const Request& request) {
    Json& items = meetingItems(context, request);
    const std::string id = pathId(request);
    const auto it = items.find(id);
    if (it == items.end()) notFound("meeting", id);
    return *it;
}

// Linear search by "id" that returns the element itself, so edits land in the record. The
// reference stays good only while the list isn't grown or shrunk. The callers below change fields
// of the element and leave the list's length alone.
Json& findIn(Json& list, const std::string& id, std::string_view what) {
    for (Json& item : list) {
        if (item.value("id", std::string()) == id) return item;
    }
    notFound(what, id);
}

// Call this after the transcript has been changed: the count is taken afresh from the array's size
// instead of being stepped up, so it can't drift from the segments held.
void touch(Json& record) {
    record["meeting"]["updated_at"] = nowIso();
    record["meeting"]["segment_count"] = record["transcript"].size();
}

// Minutes and seconds, each padded to two digits. Minutes aren't folded into hours and a part of a
// second is dropped: 3725000 ms gives 3725000 / 60000 = 62 and 3725 % 60 = 5, so "62:05".
QString stamp(qint64 startMs) {
    return QStringLiteral("%1:%2")
        .arg(startMs / 60000, 2, 10, QChar(u'0'))
        .arg((startMs / 1000) % 60, 2, 10, QChar(u'0'));
}

// One line per segment, blank ones included, such as "[01:05] Speaker: Hello" for a segment at
// 65000 ms with no label. The record is const here, so looking up a key can't create it;
// "transcript" must already be there, which the create handler sees to.
QString transcriptText(const Json& record) {
    QStringList lines;
    for (const Json& segment : record["transcript"]) {
        const QString speaker = fromStd(segment.value("speaker_label", std::string()));
        // The three values go into one arg call, which fills the places in a single pass. With
        // chained calls, a "%3" typed in a speaker label would be taken for a place to fill.
        lines.append(QStringLiteral("[%1] %2: %3")
                         .arg(stamp(segment.value("start_ms", qint64(0))),
                              speaker.isEmpty() ? QStringLiteral("Speaker") : speaker,
                              fromStd(segment.value("text", std::string()))));
    }
    return lines.join(u'\n');
}

// The spoken text alone, for the documents and notes written from it.
QString spokenText(const Json& record) {
    QStringList lines;
    for (const Json& segment : record["transcript"]) {
        QString text = fromStd(segment.value("text", std::string())).trimmed();
        if (text.isEmpty()) continue;
        // The added full stop keeps a segment from running into the next one when the text is cut
        // into sentences: "Budget approved" becomes "Budget approved." A closing question mark is
        // left alone, since writeNotes picks out questions by it.
        if (!text.endsWith(u'.') && !text.endsWith(u'?') && !text.endsWith(u'!')) text += u'.';
        lines.append(text);
    }
    return lines.join(u'\n');
}

// A missing or null member gives the fallback. Anything else must be a JSON integer of zero or
// more, so "1500", 1.5 and -1 are each refused with 422 and not rounded or clamped.
qint64 nonNegative(const Json& body, std::string_view key, qint64 fallback) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return fallback;
    if (!it->is_number_integer() || it->get<qint64>() < 0) {
        throw RouteError(422, "validation_error",
                         std::string(key) + " must be a whole number of milliseconds.");
    }
    return it->get<qint64>();
}

// Starting from an array makes an empty list go out as [] and not as null.
Json stringsJson(const QStringList& items) {
    Json out = Json::array();
    for (const QString& item : items) out.push_back(toStd(item));
    return out;
}

// Builds the notes from the spoken text, apart from the topics, which come from the agenda. It
// leaves the record untouched: the notes handler stores the result. Decisions and actions are
// picked in separate passes over the same text, so one sentence may be listed under both.
Json writeNotes(BackendContext& context, const std::string& meetingId, const Json& record) {
    const QString spoken = spokenText(record);
    const QStringList all = sentences(spoken, 10000);
    QStringList topics;
    // The count is checked for each line, so a longer agenda is read to its end but adds nothing
    // after the fourth topic.
    for (const QString& line : contentLines(fromStd(record["meeting"].value("agenda", std::string())))) {
        if (topics.size() < kMaxTopics) topics.append(line);
    }
    QStringList questions;
    for (const QString& s : all) {
        if (s.endsWith(u'?')) questions.append(s);
    }
    Json decisions = Json::array();
    for (const QString& s : decisionSentences(spoken)) {
        Json d;
        d["text"] = toStd(s);
        d["status"] = "proposal";
        decisions.push_back(std::move(d));
    }
    Json actions = Json::array();
    for (const QString& s : actionSentences(spoken)) {
        Json a;
        a["text"] = toStd(s);
        a["owner"] = toStd(actionOwner(s));
        actions.push_back(std::move(a));
    }
    Json notes;
    notes["id"] = context.store.newId("notes");
    notes["meeting_id"] = meetingId;
    // Summary and key points both start at the first sentence, so the two sentences of the summary
    // are also the first two key points. With a single sentence, mid returns just that one.
    notes["content"]["summary"] = toStd(all.mid(0, 2).join(u' '));
    notes["content"]["topics"] = stringsJson(topics);
    notes["content"]["key_points"] = stringsJson(all.mid(0, kMaxKeyPoints));
    notes["content"]["decisions"] = std::move(decisions);
    notes["content"]["actions"] = std::move(actions);
    notes["content"]["questions"] = stringsJson(questions);
    // The flag is held twice, inside the content and beside it. The notes PATCH handler writes the
    // two together, and any new code that changes one must change the other.
    notes["content"]["provisional"] = true;
    notes["provisional"] = true;
    notes["updated_at"] = nowIso();
    return notes;
}

// Picks the highest version for the given document, whatever its place in the list, or null when
// there is none. The pointer leads into the record's own array, so finish with it before adding an
// output.
const Json* latestOutput(const Json& record, const std::string& appId) {
    const Json* best = nullptr;
    for (const Json& output : record["outputs"]) {
        if (output.value("app_id", std::string()) != appId) continue;
        if (!best || output.value("version", 0) > best->value("version", 0)) best = &output;
    }
    return best;
}

// Flags stored versions without rewriting their content. The flag stays on them; a fresh document
// comes from the generate handler, which adds a new version with "stale" false.
void markOutputsStale(Json& record) {
    for (Json& output : record["outputs"]) output["stale"] = true;
}

// An unknown type falls through the cases to the 422 at the end, so a new type needs its own
// branch above that and a mention in the message.
QString contextText(const Json& record, const std::string& type) {
    const Json& meeting = record["meeting"];
    const QString agenda = fromStd(meeting.value("agenda", std::string())).trimmed();
    if (type == "agenda")
        return agenda.isEmpty() ? QStringLiteral("No agenda was saved for this meeting.") : agenda;
    if (type == "full_transcript") return transcriptText(record);
    if (type == "actions") {
        // A stored actions document wins over a fresh one, which keeps edits made to it by hand,
        // and it is used even when marked stale. Without one, the text is written from the
        // transcript for this answer and not saved. The trailing underscore is needed because
        // register is a reserved word.
        if (const Json* register_ = latestOutput(record, "meeting_actions")) {
            return fromStd(register_->value("content", std::string()));
        }
        return meetingDocumentText("meeting_actions", spokenText(record));
    }
    if (type == "combined_context") {
        // An empty agenda leaves a blank under its heading here, without the sentence that the
        // "agenda" type gives. Filling the four places in one call keeps a "%4" inside a title or
        // agenda as plain text.
        return QStringLiteral("Title: %1\nParticipants: %2\n\nAgenda:\n%3\n\nTranscript:\n%4")
            .arg(fromStd(meeting.value("title", std::string())),
                 fromStd(meeting.value("participants", std::string())), agenda, transcriptText(record));
    }
    throw RouteError(422, "validation_error",
                     "context_type must be agenda, full_transcript, actions or combined_context.");
}

// Checks the body and builds the meeting part of a record, without storing it. A refusal therefore
// leaves no meeting behind, even when it comes late, as for a bad "scheduled_for".
Json meetingFromBody(BackendContext& context, const Json& body) {
    if (!boolMember(body, "consent_acknowledged", false)) {
        throw RouteError(422, "consent_required", "Confirm that participants know the meeting is recorded.");
    }
    Json m;
    m["id"] = context.store.newId("mtg");
    std::string title = trimmed(textMember(body, "title"));
    // The title was trimmed first, so one made of spaces gets the default too.
    m["title"] = title.empty() ? "Untitled meeting" : title;
    m["status"] = "draft";
    m["participants"] = trimmed(textMember(body, "participants"));
    m["agenda"] = trimmed(textMember(body, "agenda"));
    m["language"] = textMember(body, "language", "en");
    m["audio_source"] = textMember(body, "audio_source", "microphone");
    m["consent_acknowledged"] = true;
    m["keep_audio"] = boolMember(body, "keep_audio", false);
    m["segment_count"] = 0;
    m["created_at"] = nowIso();
    // Copied instead of asking the clock again, so a new meeting has two equal times.
    m["updated_at"] = m["created_at"];
    const std::string when = textMember(body, "scheduled_for");
    // Parsing serves as a check alone: the text is stored as it was sent, with its own offset and
    // precision. An empty or missing value skips the check and is stored as null.
    if (!when.empty() && !QDateTime::fromString(fromStd(when), Qt::ISODateWithMs).isValid()) {
        throw RouteError(422, "validation_error", "scheduled_for must be an ISO 8601 date and time.");
    }
    m["scheduled_for"] = when.empty() ? Json() : Json(when);
    m["start_time"] = nullptr;
    m["end_time"] = nullptr;
    m["error_message"] = nullptr;
    return m;
}

}  // namespace

// Each handler holds the context by reference, so the context must outlive the router. Handlers
// look the meeting up anew on every request and keep no reference between requests.
void registerMeetingsRoutes(Router& router, BackendContext& context) {
    router.get(QStringLiteral("/api/v1/meetings"), [&context](const Request& request) {
        const QString query = request.queryValue(QStringLiteral("q")).value_or(QString()).trimmed();
        Json list = Json::array();
        const Json& items = meetingItems(context, request);
        // Walking backwards gives newest first as long as the items' own order follows the order
        // of creation. No date is compared, so a change to how ids are made or items are held can
        // change this order.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            const Json& m = (*it)["meeting"];
            // The line breaks keep a search from matching across two fields: with the title "Plan"
            // and the participant "Ann", "planann" finds nothing.
            const QString haystack =
                fromStd(m.value("title", std::string()) + "\n" + m.value("participants", std::string()) +
                        "\n" + m.value("agenda", std::string()));
            if (query.isEmpty() || haystack.contains(query, Qt::CaseInsensitive)) list.push_back(m);
        }
        Json out;
        out["meetings"] = std::move(list);
        return Response::json(out);
    });

    router.post(QStringLiteral("/api/v1/meetings"), [&context](const Request& request) {
        // The record gets its full shape here. The other handlers and the const helpers read these
        // four keys without testing for them, so a new part of the record should be added here as
        // well.
        Json record;
        record["meeting"] = meetingFromBody(context, request.jsonObject());
        record["transcript"] = Json::array();
        record["notes"] = Json::array();
        record["outputs"] = Json::array();
        const std::string id = record["meeting"]["id"];
        meetingItems(context, request)[id] = record;
        return Response::json(201, record["meeting"]);
    });

    router.get(QStringLiteral("/api/v1/meetings/{id}"), [&context](const Request& request) {
        return Response::json(requireMeeting(context, request)["meeting"]);
    });

    router.patch(QStringLiteral("/api/v1/meetings/{id}"), [&context](const Request& request) {
        const Json body = request.jsonObject();
        Json& record = requireMeeting(context, request);
        for (const char* key : {"title", "participants", "agenda"}) {
            // Absent and null both mean "leave as it is", while an empty string clears the field.
            // A cleared title is then put back to the default below.
            if (body.contains(key) && !body[key].is_null())
                record["meeting"][key] = trimmed(textMember(body, key));
        }
        if (record["meeting"]["title"] == "") record["meeting"]["title"] = "Untitled meeting";
        touch(record);
        return Response::json(record["meeting"]);
    });

    router.del(QStringLiteral("/api/v1/meetings/{id}"), [&context](const Request& request) {
        // Called for its 404 alone: erasing by a key that isn't there would pass silently and
        // answer as if a meeting had been deleted.
        requireMeeting(context, request);
        meetingItems(context, request).erase(pathId(request));
        return Response::empty();
    });

    router.get(QStringLiteral("/api/v1/meetings/{id}/transcript"), [&context](const Request& request) {
        return Response::json(requireMeeting(context, request)["transcript"]);
    });

    router.post(QStringLiteral("/api/v1/meetings/{id}/transcript"), [&context](const Request& request) {
        const Json body = request.jsonObject();
        Json& record = requireMeeting(context, request);
        Json segment;
        segment["id"] = context.store.newId("seg");
        segment["meeting_id"] = pathId(request);
        segment["text"] = requiredText(body, "text");
        segment["speaker_label"] = trimmed(textMember(body, "speaker_label"));
        // The start is read first because it stands in for a missing end: {"start_ms": 5000} is
        // stored as 5000 to 5000. Both values are checked before the segment is added, so a
        // refused body leaves the transcript unchanged.
        const qint64 start = nonNegative(body, "start_ms", 0);
        segment["start_ms"] = start;
        segment["end_ms"] = nonNegative(body, "end_ms", start);
        record["transcript"].push_back(segment);
        markOutputsStale(record);
        // Has to follow the push_back, or the segment count would miss the new segment.
        touch(record);
        return Response::json(201, segment);
    });

    router.patch(
        QStringLiteral("/api/v1/meetings/{id}/transcript/{segmentId}"), [&context](const Request& request) {
            const Json body = request.jsonObject();
            Json& record = requireMeeting(context, request);
            Json& segment = findIn(record["transcript"], pathId(request, "segmentId"), "transcript segment");
            // Unlike the POST handler, this takes a blank text. Such a segment keeps its place and
            // its line in the full transcript, but spokenText skips it, so it adds nothing to
            // notes or documents.
            if (body.contains("text") && !body["text"].is_null()) segment["text"] = textMember(body, "text");
            if (body.contains("speaker_label") && !body["speaker_label"].is_null()) {
                segment["speaker_label"] = trimmed(textMember(body, "speaker_label"));
            }
            markOutputsStale(record);
            touch(record);
            return Response::json(segment);
        });

    router.get(QStringLiteral("/api/v1/meetings/{id}/notes"), [&context](const Request& request) {
        Json& record = requireMeeting(context, request);
        // This read can write: the first request after a segment exists creates the notes and
        // stores them. Later requests return those same notes, with any edits, and don't rebuild
        // them from newer segments. An empty transcript gives [] and stores nothing.
        if (record["notes"].empty() && !record["transcript"].empty()) {
            record["notes"].push_back(writeNotes(context, pathId(request), record));
        }
        return Response::json(record["notes"]);
    });

    router.patch(QStringLiteral("/api/v1/meetings/{id}/notes/{notesId}"), [&context](const Request& request) {
        const Json body = request.jsonObject();
        Json& record = requireMeeting(context, request);
        Json& notes = findIn(record["notes"], pathId(request, "notesId"), "notes");
        const Json content = objectMember(body, "content");
        Json& stored = notes["content"];
        // The stored content is merged field by field: a key that isn't sent keeps its stored
        // value.
        if (content.contains("summary")) stored["summary"] = textMember(content, "summary");
        for (const char* key : {"topics", "key_points", "questions"}) {
            if (content.contains(key)) stored[key] = textListMember(content, key);
        }
        for (const char* key : {"decisions", "actions"}) {
            if (!content.contains(key) || content[key].is_null()) continue;
            if (!content[key].is_array()) {
                throw RouteError(422, "validation_error", std::string(key) + " must be a list of objects.");
            }
            // The new list is built aside and moved in once every entry has proved to be an
            // object, so a bad entry leaves that stored list as it was. The fields inside an entry
            // are kept as sent, without a check.
            Json list = Json::array();
            for (const Json& item : content[key]) {
                if (!item.is_object()) {
                    throw RouteError(422, "validation_error",
                                     std::string(key) + " must be a list of objects.");
                }
                list.push_back(item);
            }
            stored[key] = std::move(list);
        }
        // The value beside the content wins, then the one inside it, then the stored one, with
        // true as the last resort. So {"provisional": false, "content": {"provisional": true}}
        // ends as false in both places.
        const bool provisional = boolMember(
            body, "provisional", boolMember(content, "provisional", notes.value("provisional", true)));
        stored["provisional"] = provisional;
        notes["provisional"] = provisional;
        notes["updated_at"] = nowIso();
        return Response::json(notes);
    });

    router.get(QStringLiteral("/api/v1/meetings/{id}/outputs"), [&context](const Request& request) {
        return Response::json(requireMeeting(context, request)["outputs"]);
    });

    router.post(QStringLiteral("/api/v1/meetings/{id}/generate"), [&context](const Request& request) {
        const Json body = request.jsonObject();
        const std::string appId = requiredText(body, "app_id");
        // The document id is checked before the meeting is looked up, so an unknown id gives 422
        // even for a meeting that doesn't exist.
        if (!isMeetingDocument(appId)) {
            throw RouteError(422, "validation_error", "Unknown meeting document \"" + appId + "\".");
        }
        Json& record = requireMeeting(context, request);
        QString source = spokenText(record);
        // With nothing spoken yet, for example before the meeting, the document is written from
        // the agenda. The test after it also catches an agenda of spaces.
        if (source.isEmpty()) source = fromStd(record["meeting"].value("agenda", std::string()));
        if (source.trimmed().isEmpty()) {
            throw RouteError(422, "transcript_empty",
                             "The meeting has no transcript or agenda to write from yet.");
        }
        // This points into the outputs array, and the push_back below may move its elements, so
        // the version must be read before that.
        const Json* previous = latestOutput(record, appId);
        Json output;
        output["id"] = context.store.newId("out");
        output["meeting_id"] = pathId(request);
        output["app_id"] = appId;
        output["content"] = toStd(meetingDocumentText(appId, source));
        output["stale"] = false;
        // One above the highest version of the same document: after versions 1 and 2 the next is
        // 3, while another document still starts at 1. Earlier versions stay in the list.
        output["version"] = previous ? previous->value("version", 0) + 1 : 1;
        output["created_at"] = nowIso();
        record["outputs"].push_back(output);
        return Response::json(201, output);
    });

    router.patch(
        QStringLiteral("/api/v1/meetings/{id}/outputs/{outputId}"), [&context](const Request& request) {
            const Json body = request.jsonObject();
            Json& record = requireMeeting(context, request);
            Json& output = findIn(record["outputs"], pathId(request, "outputId"), "meeting document");
            // Edits this version in place: its number and its stale flag stay as they are, and a
            // body without "content" keeps the old text.
            output["content"] = textMember(body, "content", output.value("content", std::string()));
            output["updated_at"] = nowIso();
            return Response::json(output);
        });

    router.post(QStringLiteral("/api/v1/meetings/{id}/export"), [&context](const Request& request) {
        const Json body = request.jsonObject();
        const std::string kind = textMember(body, "kind", "transcript");
        const std::string format = textMember(body, "format", "docx");
        if (format != "docx" && format != "pdf" && format != "csv") {
            throw RouteError(422, "validation_error", "format must be docx, pdf or csv.");
        }
        Json& record = requireMeeting(context, request);
        QString content;
        if (kind == "transcript") {
            // The table is built from the segments themselves, giving time, speaker and text their
            // own columns. A segment without a label has an empty cell here, where the text form
            // says "Speaker".
            if (format == "csv") {
                QStringList rows{
                    csvRow({QStringLiteral("Start"), QStringLiteral("Speaker"), QStringLiteral("Text")})};
                for (const Json& s : record["transcript"]) {
                    rows.append(csvRow({stamp(s.value("start_ms", qint64(0))),
                                        fromStd(s.value("speaker_label", std::string())),
                                        fromStd(s.value("text", std::string()))}));
                }
                // The final line break closes the last row, so an empty transcript gives the
                // header row and its line break.
                content = rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
            } else {
                content = transcriptText(record);
            }
        } else if (isMeetingDocument(kind)) {
            const Json* output = latestOutput(record, kind);
            // Export doesn't write a missing document, unlike the "actions" context; it has to be
            // generated first. When several versions exist, the latest goes out, stale or not.
            if (!output) throw RouteError(404, "not_found", "No " + kind + " document yet. Create it first.");
            content = fromStd(output->value("content", std::string()));
            if (format == "csv") content = markupAsCsv(content);
        } else {
            throw RouteError(422, "validation_error", "kind must be transcript or a meeting document.");
        }
        const QString title = fromStd(record["meeting"].value("title", std::string()));
        const QString filename =
            safeFileStem(title, QStringLiteral("meeting")) + u'-' + fromStd(kind) + u'.' + fromStd(format);
        // CSV is already finished text and is stored as UTF-8, while docx and pdf go through the
        // renderer, which also gets the title and kind.
        const QByteArray bytes =
            format == "csv" ? content.toUtf8() : renderedDocument(fromStd(format), title, content, fromStd(kind));
        // The export is kept as a file of its own under the same install key, so later edits to
        // the meeting don't reach it. The id in the answer is this file's, not the meeting's.
        const StoredFile file = keepFile(context.store, request.installKey(), FileFamily::document, "meeting",
                                         filename, contentTypeFor(filename), bytes, "doc");
        Json out;
        out["id"] = file.id;
        out["filename"] = toStd(file.filename);
        out["format"] = format;
        out["size"] = file.bytes.size();
        out["kind"] = kind;
        return Response::json(out);
    });

    router.get(QStringLiteral("/api/v1/meetings/{id}/context"), [&context](const Request& request) {
        const std::string type = toStd(
            request.queryValue(QStringLiteral("context_type")).value_or(QStringLiteral("combined_context")));
        // Looked up before the type is judged, so an unknown meeting gives 404 even when the type
        // is wrong as well; contextText then refuses a bad type with 422.
        Json& record = requireMeeting(context, request);
        Json out;
        out["meeting_id"] = pathId(request);
        out["context_type"] = type;
        out["text"] = toStd(contextText(record, type));
        return Response::json(out);
    });
}

}  // namespace quillon::backend
