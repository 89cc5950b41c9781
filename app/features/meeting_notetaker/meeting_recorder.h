// MeetingRecorder: the one meeting note-taker of the application, an observable holder of its
// MeetingRecorderState. The assistant view watches the state (the orb shows recording and busy);
// the shell controller reads it when the panel opens and brings the note-taker back to its
// set-up page with showSetup; the note-taker screen and the saved-meeting page call the
// saved-meeting operations below.
//
// Saved meetings live on the backend (ApiClient::meetingsApi, read from the container at each
// call). Every id goes into a path as one encoded segment, so an id from a reply can never send
// a request to another resource. The list and the open meeting each carry a generation ticket:
// only the reply of the newest refresh, and of the newest open, is applied, so a slow reply to
// an older keystroke of the search field cannot replace the list of a newer one. Every
// operation checks after each wait that the recorder still lives (it may be disposed meanwhile)
// and then publishes on the state current at that moment.
//
// Owned by the provider container (meetingRecorderProvider), which calls dispose(); UI thread
// only. A recorder made without a container (tests of the state alone) fails every backend call
// with ApiException.
#pragma once

#include "app/core/kit/json.h"
#include "app/core/kit/liveness.h"
#include "app/core/kit/observable.h"
#include "app/core/kit/provider_container.h"
#include "app/features/meeting_notetaker/meeting_recorder_state.h"

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quillon {

class BrindlexApi;

inline constexpr char kMeetingDeletedMessage[] = "Meeting deleted.";
inline constexpr char kStopBeforeDeleteMessage[] = "Stop the recording before deleting this meeting.";
inline constexpr char kMeetingReplyNotObjectMessage[] = "The backend sent no meeting for this id.";

// The list path of a search: "/api/v1/meetings", with "?q=" and the query as a form component
// (UTF-8; letters, digits and "-._~" kept, a blank as "+", every other byte as %XX in capitals)
// when the query is not empty. The query is not trimmed.
std::string meetingListPath(const QString& query);

class MeetingRecorder {
public:
    explicit MeetingRecorder(MeetingRecorderState initial = {});
    MeetingRecorder(ProviderContainer& ref, MeetingRecorderState initial = {});
    ~MeetingRecorder();
    MeetingRecorder(const MeetingRecorder&) = delete;
    MeetingRecorder& operator=(const MeetingRecorder&) = delete;

    const MeetingRecorderState& state() const { return _state.value(); }
    [[nodiscard]] ListenerHandle listen(std::function<void(const MeetingRecorderState&)> listener) {
        return _state.listen(std::move(listener));
    }

    // --- Saved meetings; none of these throws unless its comment says so ---

    // Replaces `meetings` with the reply (a list, or an object's `meetings` list; anything else
    // an empty list). A failure puts its text form into `message` and keeps the list. A reply
    // overtaken by a newer refresh is dropped.
    QCoro::Task<> refreshMeetings(QString query = {});
    // Busy, then the meeting, its transcript, notes and outputs, one after another; the
    // workspace page on the "Transcript" tab. A failure clears busy, puts its text form into
    // `message` and leaves the page as it was. An empty id does nothing; a load overtaken by a
    // newer open is dropped.
    QCoro::Task<> openMeeting(QString id);
    // True when deleted: the list reloaded, "Meeting deleted.", and the setup page when it was
    // the open meeting. Refused (false, no request) while that meeting records. A failure shows
    // an ApiException's message (or another failure's text form) and gives false. An empty id
    // does nothing and gives false.
    QCoro::Task<bool> deleteMeeting(QString id);

    // Edits of the open meeting: the change, then openMeeting of it. They throw (the patch's
    // failure reaches the caller before any reload) and do nothing without an open meeting.
    QCoro::Task<> patchMeeting(std::optional<QString> title = std::nullopt,
                               std::optional<QString> participants = std::nullopt);
    QCoro::Task<> patchSegment(QString segmentId, std::optional<QString> speakerLabel = std::nullopt,
                               std::optional<QString> text = std::nullopt);
    // Only when the open meeting's notes have an id.
    QCoro::Task<> patchNotes(Json content, std::optional<bool> provisional = std::nullopt);
    QCoro::Task<> patchOutput(QString outputId, QString content);

    // Busy while the backend writes the document, then openMeeting. A failure clears busy and
    // puts its text form into `message`.
    QCoro::Task<> generate(QString appId);
    // The export reply object (`id`, `filename`), or none without an open meeting or when the
    // reply is not an object. Throws the backend's failure.
    QCoro::Task<std::optional<Json>> exportMeeting(QString format, QString kind);

    void selectTab(QString tab);
    // Back to the set-up page with no message and a fresh list, unless a recording runs (then
    // nothing changes, so a note-taker reopened during a recording stays on its live page).
    void showSetup();

    // Later changes reach no listener; pending operations end quietly.
    void dispose();
    bool disposed() const { return _disposed; }

private:
    void _publish(MeetingRecorderState next);
    // The backend client, held by the caller for the length of its call.
    std::shared_ptr<BrindlexApi> _api() const;
    // "/api/v1/meetings/<encoded id>" of the open meeting, or none when no meeting is open.
    std::optional<std::string> _openMeetingPath() const;

    ProviderContainer* _ref = nullptr;
    Observable<MeetingRecorderState> _state;
    bool _disposed = false;
    std::uint64_t _listGeneration = 0;
    std::uint64_t _openGeneration = 0;
    Liveness _life;
};

// The application's meeting recorder; disposed with the container.
extern const Provider<MeetingRecorder> meetingRecorderProvider;

}  // namespace quillon
