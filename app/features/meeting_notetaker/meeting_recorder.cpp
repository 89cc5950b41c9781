#include "app/features/meeting_notetaker/meeting_recorder.h"

#include "app/core/api/api_client.h"
#include "app/core/api/api_exception.h"
#include "app/core/api/brindlex_api.h"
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

constexpr char kMeetingsPath[] = "/api/v1/meetings";

// The text of a failure as a whole: an ApiException with its status and code.
QString failureText(std::exception_ptr error) {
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

std::vector<MeetingSummary> meetingsFrom(const std::optional<Json>& reply) {
    const Json* list = nullptr;
    if (reply && reply->is_array()) list = &*reply;
    if (reply && reply->is_object()) {
        const auto it = reply->find("meetings");
        if (it != reply->end() && it->is_array()) list = &*it;
    }
    std::vector<MeetingSummary> meetings;
    if (!list) return meetings;
    for (const Json& element : *list) {
        if (element.is_object()) meetings.push_back(MeetingSummary::fromJson(element));
    }
    return meetings;
}

std::string segmentPath(const QString& id) { return ApiClient::pathSegment(toUtf8(id)); }

}  // namespace

std::string meetingListPath(const QString& query) {
    std::string path = kMeetingsPath;
    if (query.isEmpty()) return path;
    static constexpr char kHex[] = "0123456789ABCDEF";
    path += "?q=";
    for (const char raw : query.toUtf8()) {
        const auto byte = static_cast<unsigned char>(raw);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            path += static_cast<char>(byte);
        } else if (byte == ' ') {
            path += '+';
        } else {
            path += '%';
            path += kHex[byte >> 4];
            path += kHex[byte & 0x0F];
        }
    }
    return path;
}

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

std::shared_ptr<BrindlexApi> MeetingRecorder::_api() const {
    if (!_ref || _ref->disposed()) throw ApiException("The meeting recorder has no backend.");
    return _ref->get(apiClientProvider);
}

std::optional<std::string> MeetingRecorder::_openMeetingPath() const {
    if (!state().meeting) return std::nullopt;
    return std::string(kMeetingsPath) + "/" + segmentPath(state().meeting->id);
}

QCoro::Task<> MeetingRecorder::refreshMeetings(QString query) {
    const auto life = _life.token();
    const std::uint64_t ticket = ++_listGeneration;
    try {
        const std::shared_ptr<BrindlexApi> api = _api();
        const std::optional<Json> reply = co_await api->meetingsApi(meetingListPath(query));
        if (!life.alive() || ticket != _listGeneration) co_return;
        _publish(state().copyWith({.meetings = meetingsFrom(reply)}));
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
        const std::shared_ptr<BrindlexApi> api = _api();
        const std::string path = std::string(kMeetingsPath) + "/" + segmentPath(id);
        const std::optional<Json> meeting = co_await api->meetingsApi(path);
        if (!life.alive() || ticket != _openGeneration) co_return;
        const std::optional<Json> transcript = co_await api->meetingsApi(path + "/transcript");
        if (!life.alive() || ticket != _openGeneration) co_return;
        const std::optional<Json> notes = co_await api->meetingsApi(path + "/notes");
        if (!life.alive() || ticket != _openGeneration) co_return;
        const std::optional<Json> outputs = co_await api->meetingsApi(path + "/outputs");
        if (!life.alive() || ticket != _openGeneration) co_return;

        if (!meeting || !meeting->is_object()) throw ApiException(kMeetingReplyNotObjectMessage);
        const MeetingSummary summary = MeetingSummary::fromJson(*meeting);
        std::vector<TranscriptLine> lines;
        if (transcript && transcript->is_array()) {
            for (const Json& element : *transcript) {
                if (element.is_object()) lines.push_back(TranscriptLine::fromSavedSegment(element));
            }
        }
        LiveNotes liveNotes;
        if (notes && notes->is_array() && !notes->empty() && notes->back().is_object()) {
            liveNotes = LiveNotes::fromJson(notes->back());
        }
        std::vector<MeetingOutput> documents;
        if (outputs && outputs->is_array()) {
            for (const Json& element : *outputs) {
                if (element.is_object()) documents.push_back(MeetingOutput::fromJson(element));
            }
        }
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
    const auto isOpen = [this, &id] { return state().meeting && state().meeting->id == id; };
    if (state().recording && isOpen()) {
        _publish(state().copyWith({.message = QString::fromUtf8(kStopBeforeDeleteMessage)}));
        co_return false;
    }
    try {
        const std::shared_ptr<BrindlexApi> api = _api();
        co_await api->meetingsApi(std::string(kMeetingsPath) + "/" + segmentPath(id), "DELETE");
    } catch (...) {
        QString text;
        try {
            std::rethrow_exception(std::current_exception());
        } catch (const ApiException& e) {
            text = toQString(e.message());
        } catch (...) {
            text = failureText(std::current_exception());
        }
        if (life.alive()) _publish(state().copyWith({.message = text}));
        co_return false;
    }
    if (!life.alive()) co_return true;
    const bool wasOpen = isOpen();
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
    const std::optional<std::string> path = _openMeetingPath();
    if (!path) co_return;
    const QString id = state().meeting->id;
    const auto life = _life.token();
    Json body = Json::object();
    if (title) body["title"] = toUtf8(*title);
    if (participants) body["participants"] = toUtf8(*participants);
    const std::shared_ptr<BrindlexApi> api = _api();
    co_await api->meetingsApi(*path, "PATCH", std::move(body));
    if (!life.alive()) co_return;
    co_await openMeeting(id);
}

QCoro::Task<> MeetingRecorder::patchSegment(QString segmentId, std::optional<QString> speakerLabel,
                                            std::optional<QString> text) {
    const std::optional<std::string> path = _openMeetingPath();
    if (!path) co_return;
    const QString id = state().meeting->id;
    const auto life = _life.token();
    Json body = Json::object();
    if (text) body["text"] = toUtf8(*text);
    if (speakerLabel) body["speaker_label"] = toUtf8(*speakerLabel);
    const std::shared_ptr<BrindlexApi> api = _api();
    co_await api->meetingsApi(*path + "/transcript/" + segmentPath(segmentId), "PATCH", std::move(body));
    if (!life.alive()) co_return;
    co_await openMeeting(id);
}

QCoro::Task<> MeetingRecorder::patchNotes(Json content, std::optional<bool> provisional) {
    const std::optional<std::string> path = _openMeetingPath();
    if (!path || state().notes.id.isEmpty()) co_return;
    const QString id = state().meeting->id;
    const auto life = _life.token();
    Json body = Json::object();
    body["content"] = std::move(content);
    if (provisional) body["provisional"] = *provisional;
    const std::shared_ptr<BrindlexApi> api = _api();
    co_await api->meetingsApi(*path + "/notes/" + segmentPath(state().notes.id), "PATCH", std::move(body));
    if (!life.alive()) co_return;
    co_await openMeeting(id);
}

QCoro::Task<> MeetingRecorder::patchOutput(QString outputId, QString content) {
    const std::optional<std::string> path = _openMeetingPath();
    if (!path) co_return;
    const QString id = state().meeting->id;
    const auto life = _life.token();
    Json body = Json::object();
    body["content"] = toUtf8(content);
    const std::shared_ptr<BrindlexApi> api = _api();
    co_await api->meetingsApi(*path + "/outputs/" + segmentPath(outputId), "PATCH", std::move(body));
    if (!life.alive()) co_return;
    co_await openMeeting(id);
}

QCoro::Task<> MeetingRecorder::generate(QString appId) {
    if (!state().meeting) co_return;
    const QString id = state().meeting->id;
    const auto life = _life.token();
    _publish(state().copyWith({.message = QString(), .busy = true}));
    try {
        const std::optional<std::string> path = _openMeetingPath();
        Json body = Json::object();
        body["app_id"] = toUtf8(appId);
        const std::shared_ptr<BrindlexApi> api = _api();
        co_await api->meetingsApi(*path + "/generate", "POST", std::move(body));
    } catch (...) {
        const QString text = failureText(std::current_exception());
        if (life.alive()) _publish(state().copyWith({.message = text, .busy = false}));
        co_return;
    }
    if (!life.alive()) co_return;
    co_await openMeeting(id);
}

QCoro::Task<std::optional<Json>> MeetingRecorder::exportMeeting(QString format, QString kind) {
    const std::optional<std::string> path = _openMeetingPath();
    if (!path) co_return std::nullopt;
    Json body = Json::object();
    body["kind"] = toUtf8(kind);
    body["format"] = toUtf8(format);
    const std::shared_ptr<BrindlexApi> api = _api();
    std::optional<Json> reply = co_await api->meetingsApi(*path + "/export", "POST", std::move(body));
    if (!reply || !reply->is_object()) co_return std::nullopt;
    co_return reply;
}

void MeetingRecorder::selectTab(QString tab) { _publish(state().copyWith({.tab = std::move(tab)})); }

void MeetingRecorder::showSetup() {
    if (state().recording) return;
    _dropEndedRecording();
    _publish(state().copyWith({.page = QStringLiteral("setup"), .message = QString()}));
    if (_ref) runDetached(refreshMeetings());
}

void MeetingRecorder::dispose() {
    _releaseLive();
    _disposed = true;
    _life.end();
}

void MeetingRecorder::_publish(MeetingRecorderState next) {
    if (_disposed) return;
    _state.set(std::move(next));
}

const Provider<MeetingRecorder> meetingRecorderProvider(
    "meetingRecorderProvider",
    [](ProviderContainer& ref) { return std::make_shared<MeetingRecorder>(ref); },
    [](MeetingRecorder& recorder) { recorder.dispose(); });

}  // namespace quillon
