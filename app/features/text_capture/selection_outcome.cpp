#include "app/features/text_capture/selection_outcome.h"

#include "app/features/text_capture/selection_reply_error.h"

namespace quillon {

namespace {

// The reply's "method" (or, when that is null, "replaceStrategy"). A mistyped "method" is a
// broken reply; a mistyped "replaceStrategy" only means there is no method to report, since the
// context keys are read leniently everywhere else.
std::optional<QString> replyMethod(const ChannelMap& map) {
    const auto& method = channelValue(map, "method");
    if (const auto* text = method.getIf<std::string>()) {
        return QString::fromStdString(*text);
    }
    if (!method.isNull()) {
        throw SelectionReplyError("the selection reply's \"method\" is neither text nor null");
    }
    if (const auto* strategy = channelValue(map, "replaceStrategy").getIf<std::string>()) {
        return QString::fromStdString(*strategy);
    }
    return std::nullopt;
}

}  // namespace

SelectionOutcome SelectionOutcome::fromMap(const ChannelMap& map) {
    const auto* ok = channelValue(map, "ok").getIf<bool>();
    if (ok && *ok) {
        std::optional<SelectionContext> context;
        if (!channelTextForm(channelValue(map, "hwnd")).value_or(QString()).isEmpty()) {
            context = SelectionContext::fromMap(map);
        }
        return success(std::move(context), replyMethod(map));
    }
    return fail(channelTextForm(channelValue(map, "code")).value_or(QStringLiteral("failed")),
                channelTextForm(channelValue(map, "message"))
                    .value_or(QStringLiteral("The selection operation failed.")));
}

SelectionOutcome SelectionOutcome::success(std::optional<SelectionContext> context,
                                           std::optional<QString> method) {
    SelectionOutcome outcome;
    outcome._ok = true;
    outcome._code = QStringLiteral("ok");
    outcome._context = std::move(context);
    outcome._method = std::move(method);
    return outcome;
}

SelectionOutcome SelectionOutcome::fail(const QString& code, const QString& message) {
    SelectionOutcome outcome;
    outcome._code = code;
    outcome._message = message;
    return outcome;
}

}  // namespace quillon
