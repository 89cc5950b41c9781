// A captured selection as the host reports it: the text and everything needed to find the same
// selection again. Built by SelectionCapture, sent as the reply of "captureSelection". A plain
// value; any thread.
#pragma once

#include "engine/core/encodable_value.h"
#include "host/logic/selection/selection_system_api.h"

#include <cstdint>
#include <string>

namespace quillon::host {

// How the text was read (`captureMethod` on the wire).
inline constexpr const char* kMethodTextPattern = "uia_textpattern";
inline constexpr const char* kMethodWord = "word_com";
inline constexpr const char* kMethodPowerPoint = "powerpoint_com";
inline constexpr const char* kMethodEditSelection = "em_getsel";
inline constexpr const char* kMethodClipboard = "clipboard";
// How a replacement will be attempted (`replaceStrategy`).
inline constexpr const char* kStrategyEditReplace = "em_replace_sel";
inline constexpr const char* kStrategyWord = "word_com";
inline constexpr const char* kStrategyPowerPoint = "powerpoint_com";
inline constexpr const char* kStrategyValuePattern = "value_pattern";
inline constexpr const char* kStrategyClipboardPaste = "clipboard_paste";

struct CapturedSelection {
    std::string text;  // UTF-8, at most kMaxCapturedBytes
    WindowHandle window = 0;
    WindowHandle controlWindow = 0;
    std::uint32_t processId = 0;
    std::string processName;
    std::string windowTitle;
    std::string appKind = "generic";
    std::string className;
    std::string automationId;
    std::string runtimeId;
    std::string captureMethod = kMethodTextPattern;
    std::string replaceStrategy = kStrategyClipboardPaste;
    bool canNativeReplace = false;
    std::int64_t selStart = -1;
    std::int64_t selEnd = -1;
    // False only when the clipboard copy could not give the user's clipboard back whole.
    bool clipboardRestored = true;

    // `ok`, `code` and the sixteen context keys, window handles as decimal strings.
    engine::EncodableMap toReplyMap() const;
};

}  // namespace quillon::host
