/*
 * Turns the loosely typed argument of a selection call into a plain struct. Two lookup helpers
 * fold an absent key and a value of another type into one default, so no field needs an error path
 * of its own; only an argument that is not a map is refused. Window handles arrive as decimal
 * strings and go through parseHandle, which turns a malformed one into 0, "no window".
 */
#include "host/logic/selection/selection_request.h"

#include "host/logic/selection/selection_text.h"

namespace quillon::host {
namespace {

std::string stringOf(const engine::EncodableValue& map, const char* key) {
    const engine::EncodableValue* value = engine::findKey(map, key);
    if (value == nullptr) return {};
    const auto* text = value->getIf<std::string>();
    return text != nullptr ? *text : std::string();
}

bool boolOf(const engine::EncodableValue& map, const char* key) {
    const engine::EncodableValue* value = engine::findKey(map, key);
    if (value == nullptr) return false;
    const auto* flag = value->getIf<bool>();
    return flag != nullptr && *flag;
}

}  // namespace

bool SelectionRequest::read(const engine::EncodableValue& arguments, SelectionRequest& out) {
    // Reset before the check, so a reused `out` keeps nothing from an earlier call even when the
    // argument is refused.
    out = SelectionRequest{};
    if (!arguments.is<engine::EncodableMap>()) return false;
    out.window = parseHandle(stringOf(arguments, "hwnd"));
    out.controlWindow = parseHandle(stringOf(arguments, "controlHwnd"));
    out.text = stringOf(arguments, "text");
    if (const engine::EncodableValue* pid = engine::findKey(arguments, "processId")) {
        if (const auto* small = pid->getIf<std::int32_t>()) {
            out.processId = static_cast<std::uint32_t>(*small);
        } else if (const auto* large = pid->getIf<std::int64_t>()) {
            out.processId = static_cast<std::uint32_t>(static_cast<std::uint64_t>(*large) & 0xFFFFFFFFu);
        }
    }
    out.appKind = stringOf(arguments, "appKind");
    out.canNativeReplace = boolOf(arguments, "canNativeReplace");
    out.replaceStrategy = stringOf(arguments, "replaceStrategy");
    out.replacement = stringOf(arguments, "replacement");
    out.allowPaste = boolOf(arguments, "allowPaste");
    return true;
}

}  // namespace quillon::host
