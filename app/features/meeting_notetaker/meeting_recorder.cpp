/*
 * Carries out the user's actions on saved meetings: coroutines call the meetings API and publish a
 * changed copy of the state. The list and the open page each have a generation counter, and a load
 * whose number is no longer the latest drops its result. Code that resumes after a wait checks the
 * life token before it touches the recorder again, which may be gone by then. The edits and
 * generate end by calling openMeeting, so that the page shows what the backend stored.
 */
#include "app/features/meeting_notetaker/meeting_recorder.h"

#include "app/core/api/api_exception.h"
#include "app/core/api/meetings_api.h"
#include "app/core/kit/async.h"
#include "app/core/window/event_subscription.h"
#include "app/features/meeting_notetaker/local_wav_copy.h"
#include "app/features/meeting_notetaker/meeting_stream.h"
#include "app/features/meeting_notetaker/one_shot.h"
#include "app/providers.h"

#include <exception>
#include <memory>
#include <utility>

namespace quillon {

namespace {

// The text of a failure as a whole: an ApiException with its status and code.
QString failureText(std::exception_ptr error) {
    // An exception_ptr cannot be read directly, so it is thrown again to pick the handler by type.
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return toQString(e.toString());
    } catch (const std::exception& e) {
        return toQString(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

}  // namespace

MeetingRecorder::MeetingRecorder(MeetingRecorderState initial)
    : _state(std::move(initial)), _now([] { return std::chrono::steady_clock::now(); }) {}

MeetingRecorder::MeetingRecorder(ProviderContainer& ref, MeetingRecorderState initial)
    : _ref(&ref), _state(std::move(initial)), _now([] { return std::chrono::steady_clock::now(); }) {
    // The saved list loads once the step that first read the recorder is over, not inside it;
    // a recorder disposed or gone by then loads nothing. A refresh that step already began (a
    // search) is the load: a later one would outdate it and show the whole list instead.
    QTimer::singleShot(0, [this, life = _life.token()] {
        if (life.alive() && _listGeneration == 0) runDetached(refreshMeetings());
    });
}

MeetingRecorder::~MeetingRecorder() = default;

MeetingsApi MeetingRecorder::_api() const {
    // refreshMeetings, openMeeting, deleteMeeting and generate catch this and publish its text;
    // the patch methods and exportMeeting let it reach whoever awaits them.
    if (!_ref || _ref->disposed()) throw ApiException("The meeting recorder has no backend.");
    return MeetingsApi(_ref->get(apiClientProvider));
}

QCoro::Task<> MeetingRecorder::refreshMeetings(QString query) {
    const auto life = _life.token();
    // The newest call wins: if one search takes ticket 1 and the next takes ticket 2, the answer
    // to 1 finds _listGeneration at 2 and is dropped, even when it arrives last.
    const std::uint64_t ticket = ++_listGeneration;
    try {
        MeetingsApi api = _api();
        std::vector<MeetingSummary> meetings = co_await api.listMeetings(query);
        if (!life.alive() || ticket != _listGeneration) co_return;
        _publish(state().copyWith({.meetings = std::move(meetings)}));
    } catch (...) {
        const QString text = failureText(std::current_exception());
        if (!life.alive() || ticket != _listGeneration) co_return;
        _publish(state().copyWith({.message = text}));
    }
}

QCoro::Task<> MeetingRecorder::openMeeting(QString id) {
    // The live page is not left while a recording runs or starts; a start also outdates any open
    // still loading.
    if (id.isEmpty() || state().recording || _starting) co_return;
    const auto life = _life.token();
    const std::uint64_t ticket = ++_openGeneration;
    _publish(state().copyWith({.message = QString(), .busy = true}));
    try {
        MeetingsApi api = _api();
        // The four requests run one after another and their results are published together, so a
        // failure halfway leaves the previous content on the page and adds only a message.
        const MeetingSummary summary = co_await api.meeting(id);
        if (!life.alive() || ticket != _openGeneration) co_return;
        std::vector<TranscriptLine> lines = co_await api.transcript(id);
        if (!life.alive() || ticket != _openGeneration) co_return;
        LiveNotes liveNotes = co_await api.notes(id);
        if (!life.alive() || ticket != _openGeneration) co_return;
        std::vector<MeetingOutput> documents = co_await api.outputs(id);
        if (!life.alive() || ticket != _openGeneration) co_return;
        _publish(state().copyWith({.page = QStringLiteral("workspace"),
                                   .meeting = summary,
                                   .lines = std::move(lines),
                                   .notes = std::move(liveNotes),
                                   .outputs = std::move(documents),
                                   .status = summary.status,
                                   .busy = false,
                                   .tab = QStringLiteral("Transcript")}));
    } catch (...) {
        const QString text = failureText(std::current_exception());
        if (!life.alive() || ticket != _openGeneration) co_return;
        _publish(state().copyWith({.message = text, .busy = false}));
    }
}

QCoro::Task<bool> MeetingRecorder::deleteMeeting(QString id) {
    if (id.isEmpty()) co_return false;
    const auto life = _life.token();
    // Reads the state at each call, because another meeting may be opened during the waits.
    const auto isOpen = [this, &id] { return state().meeting && state().meeting->id == id; };
    if (state().recording && isOpen()) {
        _publish(state().copyWith({.message = QString::fromUtf8(kStopBeforeDeleteMessage)}));
        co_return false;
    }
    try {
        MeetingsApi api = _api();
        co_await api.deleteMeeting(id);
    } catch (...) {
        QString text;
        try {
            std::rethrow_exception(std::current_exception());
        } catch (const ApiException& e) {
            // The user sees the bare message here, without the status and code that failureText
            // adds.
            text = toQString(e.message());
        } catch (...) {
            text = failureText(std::current_exception());
        }
        if (life.alive()) _publish(state().copyWith({.message = text}));
        co_return false;
    }
    // The backend has deleted the meeting by now, so the answer is true even if the recorder is
    // gone.
    if (!life.alive()) co_return true;
    const bool wasOpen = isOpen();
    // refreshMeetings handles its own failures, so a list that cannot be reloaded does not turn
    // the deletion into an error.
    co_await refreshMeetings();
    if (!life.alive()) co_return true;
    MeetingRecorderState::Changes changes{.message = QString::fromUtf8(kMeetingDeletedMessage)};
    if (wasOpen) {
        changes.page = QStringLiteral("setup");
        changes.lines = std::vector<TranscriptLine>{};
        changes.notes = LiveNotes{};
        changes.outputs = std::vector<MeetingOutput>{};
        changes.clearMeeting = true;
        // An open still loading this meeting must not bring it back.
        ++_openGeneration;
    }
    _publish(state().copyWith(changes));
    co_return true;
}

QCoro::Task<> MeetingRecorder::patchMeeting(std::optional<QString> title, std::optional<QString> participants) {
    if (!state().meeting) co_return;
    // Copied before the wait, since the state may hold another meeting by the time the request
    // ends. There is no catch: a failure of the update goes to the caller, and the page is not
    // reloaded.
    const QString id = state().meeting->id;
    const auto life = _life.token();
    MeetingsApi api = _api();
    co_await api.updateMeeting(id, std::move(title), std::move(participants));
    if (!life.alive()) co_return;
    // Reloads from the backend instead of editing the state by hand; while a recording runs or
    // starts, openMeeting returns at once and nothing is reloaded.
    co_await openMeeting(id);
}

QCoro::Task<> MeetingRecorder::patchSegment(QString segmentId, std::optional<QString> speakerLabel,
                                            std::optional<QString> text) {
    if (!state().meeting) co_return;
    const QString id = state().meeting->id;
    const auto life = _life.token();
    MeetingsApi api = _api();
    co_await api.updateSegment(id, std::move(segmentId), std::move(speakerLabel), std::move(text));
    if (!life.alive()) co_return;
    co_await openMeeting(id);
}

QCoro::Task<> MeetingRecorder::patchNotes(Json content, std::optional<bool> provisional) {
    // Notes without an id have no record to address, so nothing is sent.
    if (!state().meeting || state().notes.id.isEmpty()) co_return;
    const QString id = state().meeting->id;
    const QString notesId = state().notes.id;
    const auto life = _life.token();
    MeetingsApi api = _api();
    co_await api.updateNotes(id, notesId, std::move(content), provisional);
    if (!life.alive()) co_return;
    co_await openMeeting(id);
}

QCoro::Task<> MeetingRecorder::patchOutput(QString outputId, QString content) {
    // Without an open meeting the edit ends quietly, with no request and no message.
    if (!state().meeting) co_return;
    const QString id = state().meeting->id;
    const auto life = _life.token();
    MeetingsApi api = _api();
    co_await api.updateOutput(id, std::move(outputId), std::move(content));
    if (!life.alive()) co_return;
    co_await openMeeting(id);
}

QCoro::Task<> MeetingRecorder::generate(QString appId) {
    if (!state().meeting) co_return;
    const QString id = state().meeting->id;
    const auto life = _life.token();
    _publish(state().copyWith({.message = QString(), .busy = true}));
    try {
        MeetingsApi api = _api();
        co_await api.generate(id, std::move(appId));
    } catch (...) {
        const QString text = failureText(std::current_exception());
        // openMeeting is not reached on this path, so busy is cleared here.
        if (life.alive()) _publish(state().copyWith({.message = text, .busy = false}));
        co_return;
    }
    if (!life.alive()) co_return;
    co_await openMeeting(id);
}

QCoro::Task<std::optional<MeetingExportFile>> MeetingRecorder::exportMeeting(QString format, QString kind) {
    if (!state().meeting) co_return std::nullopt;
    const QString id = state().meeting->id;
    MeetingsApi api = _api();
    std::optional<MeetingExportFile> file = co_await api.exportMeeting(id, std::move(format), std::move(kind));
    // Nothing of the recorder is touched after the wait, so this method has no life check.
    co_return file;
}

// The value is stored unchecked; meetingTab reads an unknown one as the transcript.
void MeetingRecorder::selectTab(QString tab) { _publish(state().copyWith({.tab = std::move(tab)})); }

void MeetingRecorder::showSetup() {
    if (state().recording) return;
    _dropEndedRecording();
    _publish(state().copyWith({.page = QStringLiteral("setup"), .message = QString()}));
    // Runs on after this returns, and needs no handler here since refreshMeetings publishes its
    // own failures.
    if (_ref) runDetached(refreshMeetings());
}

void MeetingRecorder::dispose() {
    _releaseLive();
    _disposed = true;
    // Suspended calls find the token ended when they resume and stop without touching the state.
    _life.end();
}

void MeetingRecorder::_publish(MeetingRecorderState next) {
    // Late callers need no check of their own: after dispose a new state is dropped.
    if (_disposed) return;
    _state.set(std::move(next));
}

// The container constructor is used, so creating the recorder also schedules the load of the saved
// list; the last function disposes the recorder.
const Provider<MeetingRecorder> meetingRecorderProvider(
    "meetingRecorderProvider",
    [](ProviderContainer& ref) { return std::make_shared<MeetingRecorder>(ref); },
    [](MeetingRecorder& recorder) { recorder.dispose(); });

}  // namespace quillon
