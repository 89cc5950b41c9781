#include "host/logic/selection/selection_channel_handler.h"

#include "host/logic/selection/selection_capture.h"
#include "host/logic/selection/selection_replacer.h"
#include "host/logic/selection/selection_request.h"

namespace quillon::host {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;

EncodableValue okReply(EncodableMap extra = {}) {
    extra[EncodableValue("ok")] = EncodableValue(true);
    extra[EncodableValue("code")] = EncodableValue("ok");
    return EncodableValue(std::move(extra));
}

}  // namespace

SelectionChannelHandler::SelectionChannelHandler(const SelectionSystemApi& api, WindowHandle hostWindow)
    : _api(api), _foreground(api, hostWindow) {}

EncodableValue SelectionChannelHandler::errorReply(SelectionError error) {
    EncodableMap map;
    map[EncodableValue("ok")] = EncodableValue(false);
    map[EncodableValue("code")] = EncodableValue(std::string(errorCode(error)));
    map[EncodableValue("message")] = EncodableValue(std::string(errorMessage(error)));
    return EncodableValue(std::move(map));
}

std::optional<EncodableValue> SelectionChannelHandler::handle(const std::string& method,
                                                              const EncodableValue& arguments) {
    try {
        if (method == "captureSelection") return captureSelection();
        if (method == "validateSelection") return validateSelection(arguments);
        if (method == "replaceSelection") return replaceSelection(arguments);
        if (method == "copyText") return copyText(arguments);
    } catch (...) {
        // Out of memory or a broken invariant; the application still gets a map it can show,
        // and the channel stays usable.
        return errorReply(SelectionError::internalFailure);
    }
    return std::nullopt;
}

EncodableValue SelectionChannelHandler::captureSelection() {
    const CaptureOutcome outcome = SelectionCapture(_api, _foreground).capture();
    if (outcome.error) return errorReply(*outcome.error);
    return EncodableValue(outcome.selection.toReplyMap());
}

EncodableValue SelectionChannelHandler::validateSelection(const EncodableValue& arguments) {
    SelectionRequest request;
    if (!SelectionRequest::read(arguments, request)) return errorReply(SelectionError::missingContext);
    if (auto error = SelectionReplacer(_api).validate(request)) return errorReply(*error);
    EncodableMap extra;
    extra[EncodableValue("canNativeReplace")] = EncodableValue(request.canNativeReplace);
    extra[EncodableValue("replaceStrategy")] = EncodableValue(request.replaceStrategy);
    return okReply(std::move(extra));
}

EncodableValue SelectionChannelHandler::replaceSelection(const EncodableValue& arguments) {
    SelectionRequest request;
    if (!SelectionRequest::read(arguments, request)) {
        return errorReply(SelectionError::missingReplacePayload);
    }
    const ReplaceOutcome outcome = SelectionReplacer(_api).replace(request);
    if (outcome.error) return errorReply(*outcome.error);
    EncodableMap extra;
    extra[EncodableValue("method")] = EncodableValue(outcome.method);
    if (outcome.clipboardRestored) {
        extra[EncodableValue("clipboardRestored")] = EncodableValue(*outcome.clipboardRestored);
    }
    return okReply(std::move(extra));
}

EncodableValue SelectionChannelHandler::copyText(const EncodableValue& arguments) {
    std::string text;
    if (const EncodableValue* value = engine::findKey(arguments, "text")) {
        if (const auto* string = value->getIf<std::string>()) text = *string;
    }
    if (auto error = SelectionReplacer(_api).copyText(text)) return errorReply(*error);
    return okReply();
}

}  // namespace quillon::host
