// MeetingsApi: the saved meetings on the backend as typed operations: the list and its search,
// a new meeting, one meeting with its transcript, notes and generated documents, their edits,
// generation, export, the text a meeting gives as context, and deletion. Every operation takes
// the meeting's id first, then the id of its part, then the values; every id goes into the path
// as one encoded segment (an id "." or ".." is refused with ApiException before any request), so
// an id from a reply can never reach another resource.
//
// Replies are read leniently, as the note-taker always has: a list reply is the array itself or
// the array under "meetings", and only its object entries count; anything else lists none.
// Transport and backend failures arrive as ApiException from BrindlexApi::meetingsApi.
//
// A light value over the shared client, made where it is used; UI thread.
#pragma once

#include "app/core/api/records/live_notes.h"
#include "app/core/api/records/meeting_export_file.h"
#include "app/core/api/records/meeting_output.h"
#include "app/core/api/records/meeting_summary.h"
#include "app/core/api/records/new_meeting.h"
#include "app/core/api/records/transcript_line.h"
#include "app/core/kit/json.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

class BrindlexApi;

inline constexpr char kMeetingReplyNotObjectMessage[] = "The backend sent no meeting for this id.";

// The list path of a search: "/api/v1/meetings", with "?q=" and the query as a form component
// (UTF-8; letters, digits and "-._~" kept, a blank as "+", every other byte as %XX in capitals)
// when the query is not empty. The query is not trimmed.
std::string meetingListPath(const QString& query);

class MeetingsApi {
public:
    explicit MeetingsApi(std::shared_ptr<BrindlexApi> api);

    // The saved meetings matching `query` (all of them for an empty query).
    QCoro::Task<std::vector<MeetingSummary>> listMeetings(QString query = {});
    // The meeting the backend created; a reply that is no object fails with
    // kUnexpectedPayloadMessage.
    QCoro::Task<MeetingSummary> createMeeting(NewMeeting meeting);
    // One meeting; a reply that is no object fails with kMeetingReplyNotObjectMessage.
    QCoro::Task<MeetingSummary> meeting(QString id);
    // The saved transcript's object segments, in the backend's order; none for another reply.
    QCoro::Task<std::vector<TranscriptLine>> transcript(QString id);
    // The latest notes (the last entry of the list, when it is an object); empty notes otherwise.
    QCoro::Task<LiveNotes> notes(QString id);
    // The generated documents' object entries; none for another reply.
    QCoro::Task<std::vector<MeetingOutput>> outputs(QString id);
    // The text the meeting gives as context of `contextType` ("summary", "transcript", …): the
    // reply's "text" in its text form, empty when the reply has none.
    QCoro::Task<QString> context(QString id, QString contextType);

    // Each edit sends only the members given.
    QCoro::Task<> updateMeeting(QString id, std::optional<QString> title, std::optional<QString> participants);
    QCoro::Task<> updateSegment(QString id, QString segmentId, std::optional<QString> speakerLabel,
                                std::optional<QString> text);
    QCoro::Task<> updateNotes(QString id, QString notesId, Json content, std::optional<bool> provisional);
    QCoro::Task<> updateOutput(QString id, QString outputId, QString content);

    // Asks the backend to write the document of personal app or tool `appId` from the meeting.
    QCoro::Task<> generate(QString id, QString appId);
    // The file made from the meeting's `kind` ("transcript", "notes", …) in `format`; none for a
    // reply that is no object.
    QCoro::Task<std::optional<MeetingExportFile>> exportMeeting(QString id, QString format, QString kind);
    QCoro::Task<> deleteMeeting(QString id);

private:
    std::shared_ptr<BrindlexApi> _api;
};

}  // namespace quillon
