/*
 * Sends capture, replace and copy requests to the host over one method channel and turns each
 * reply into a SelectionOutcome. Failures the host reports, and timeouts of replace and copy, come
 * back as failed outcomes, while an undecodable reply or an unanswered method is thrown as
 * SelectionReplyError. Callers therefore have to handle both.
 */
#include "app/features/text_capture/channel_selection_service.h"

#include "app/core/kit/async.h"
#include "app/core/kit/channel_call.h"
#include "app/features/text_capture/selection_reply_error.h"

namespace quillon {

namespace {

// The one path of every call. It touches nothing of the service after the call has been sent,
// so the service may be destroyed while the reply is on its way.
QCoro::Task<SelectionOutcome> invokeSelection(engine::MethodChannel& channel, std::string method,
                                              engine::EncodableValue arguments) {
    // `method` is taken by value, so it is still there for the error texts after the wait.
    const engine::MethodReply reply = co_await invokeChannelMethod(channel, method, std::move(arguments));
    switch (reply.kind) {
    case engine::MethodReply::Kind::success: {
        // A success whose value is not a map becomes a failed outcome, not an exception.
        const auto map = asChannelMap(reply.value);
        if (!map) {
            co_return SelectionOutcome::fail(QStringLiteral("failed"),
                                             QStringLiteral("Unexpected native selection response."));
        }
        co_return SelectionOutcome::fromMap(*map);
    }
    case engine::MethodReply::Kind::error:
        // A reply that did not decode comes back from the channel as an error of its own; it is a
        // broken answer, not a failure the host reported.
        if (reply.code == engine::kDecodeErrorCode) {
            throw SelectionReplyError("the selection reply of " + method + " did not decode: " +
                                      reply.message.value_or(""));
        }
        // The host's code is passed on as it is; a missing or empty message gets a general
        // sentence, so the user never sees a blank failure.
        co_return SelectionOutcome::fail(
            QString::fromStdString(reply.code),
            reply.message && !reply.message->empty() ? QString::fromStdString(*reply.message)
                                                     : QStringLiteral("The selection bridge failed."));
    case engine::MethodReply::Kind::notImplemented:
        break;
    }
    throw SelectionReplyError("the host does not answer the selection method " + method);
}

// Puts a time limit on a call and turns its expiry into a failed outcome with the given code and
// message. Only TimeoutError is caught, so a SelectionReplyError from the call still reaches the
// caller.
QCoro::Task<SelectionOutcome> limited(QCoro::Task<SelectionOutcome> call, std::chrono::milliseconds limit,
                                      QString code, QString message) {
    try {
        co_return co_await withTimeout(std::move(call), scaledLimit(limit));
    } catch (const TimeoutError&) {
        co_return SelectionOutcome::fail(code, message);
    }
}

}  // namespace

ChannelSelectionService::ChannelSelectionService(engine::BinaryMessenger& messenger)
    : _channel(messenger, kSelectionChannelName) {}

// Not wrapped in `limited`, unlike the other two calls, so no timeout outcome is produced here.
QCoro::Task<SelectionOutcome> ChannelSelectionService::capture() {
    return invokeSelection(_channel, "captureSelection", {});
}

// Not a coroutine itself: the arguments are built before it returns, and the tasks it starts hold
// the channel but not the service. A timeout says only that no answer came in time; the request
// had already been sent, so the text may still have been replaced. That is why the message asks
// the user to check the window first.
QCoro::Task<SelectionOutcome> ChannelSelectionService::replace(SelectionContext context, QString replacement,
                                                               bool allowPaste) {
    // The context's own entries go back to the host along with the new text and the paste
    // permission.
    ChannelEntries arguments = context.toChannelMap();
    arguments.emplace_back("replacement", replacement.toStdString());
    arguments.emplace_back("allowPaste", allowPaste);
    return limited(invokeSelection(_channel, "replaceSelection", toEncodableMap(arguments)), kReplaceTimeout,
                   QStringLiteral("replace_timeout"),
                   QStringLiteral("The original window did not answer in time. Check it before trying again, "
                                  "or copy the result instead."));
}

QCoro::Task<SelectionOutcome> ChannelSelectionService::copyText(QString text) {
    engine::EncodableMap arguments{{engine::EncodableValue("text"), engine::EncodableValue(text.toStdString())}};
    return limited(invokeSelection(_channel, "copyText", std::move(arguments)), kCopyTimeout,
                   QStringLiteral("copy_timeout"),
                   QStringLiteral("The clipboard could not be reached in time. Try Copy again."));
}

}  // namespace quillon
