/*
 * Flattens a captured selection into the map sent as the reply, with one entry for each field and
 * two that mark success. The keys are the wire contract with the receiver, so renaming a field
 * here must not rename its key.
 */
#include "host/logic/selection/captured_selection.h"

#include "host/logic/selection/selection_text.h"

namespace quillon::host {

engine::EncodableMap CapturedSelection::toReplyMap() const {
    using engine::EncodableValue;
    engine::EncodableMap map;
    // These two are constants: the map can only describe a capture that succeeded, and a failure
    // needs another reply.
    map[EncodableValue("ok")] = EncodableValue(true);
    map[EncodableValue("code")] = EncodableValue("ok");
    map[EncodableValue("text")] = EncodableValue(text);
    map[EncodableValue("hwnd")] = EncodableValue(formatHandle(window));
    map[EncodableValue("controlHwnd")] = EncodableValue(formatHandle(controlWindow));
    // Widened because an unsigned 32-bit id can exceed the signed 32-bit range; 4294967295 stays
    // positive.
    map[EncodableValue("processId")] = EncodableValue(static_cast<std::int64_t>(processId));
    map[EncodableValue("processName")] = EncodableValue(processName);
    map[EncodableValue("windowTitle")] = EncodableValue(windowTitle);
    map[EncodableValue("appKind")] = EncodableValue(appKind);
    map[EncodableValue("className")] = EncodableValue(className);
    map[EncodableValue("automationId")] = EncodableValue(automationId);
    map[EncodableValue("runtimeId")] = EncodableValue(runtimeId);
    map[EncodableValue("captureMethod")] = EncodableValue(captureMethod);
    map[EncodableValue("replaceStrategy")] = EncodableValue(replaceStrategy);
    map[EncodableValue("canNativeReplace")] = EncodableValue(canNativeReplace);
    // Both positions go out as -1 when the capture did not set them.
    map[EncodableValue("selStart")] = EncodableValue(selStart);
    map[EncodableValue("selEnd")] = EncodableValue(selEnd);
    map[EncodableValue("clipboardRestored")] = EncodableValue(clipboardRestored);
    return map;
}

}  // namespace quillon::host
