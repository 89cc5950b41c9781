/*
 * Builds a selection context from a reply map and writes it back out for the host. `fromMap`
 * starts from the member defaults and overwrites them key by key through the lenient readers
 * `textOr` and `_asInt`, cleaning the captured text on the way. `toChannelMap` emits the same
 * keys, so a key added to one has to be added to the other or its value is lost between the two.
 */
#include "app/features/text_capture/selection_context.h"

#include "app/core/kit/text.h"

#include <charconv>

namespace quillon {

namespace {

// The fallback covers only a missing or null value; an empty string is kept, so an empty "appKind"
// does not become "generic".
QString textOr(const ChannelMap& map, const std::string& key, const QString& fallback) {
    return channelTextForm(channelValue(map, key)).value_or(fallback);
}

engine::EncodableValue textValue(const QString& value) { return engine::EncodableValue(value.toStdString()); }

}  // namespace

std::int64_t SelectionContext::_asInt(const engine::EncodableValue& value, std::int64_t fallback) {
    std::int64_t integer = 0;
    if (value.toInt64(integer)) {
        return integer;
    }
    const auto form = channelTextForm(value);
    if (!form) {
        return fallback;
    }
    const std::string digits = form->toStdString();
    const char* begin = digits.data();
    const char* end = begin + digits.size();
    // from_chars takes a leading minus but not a plus.
    if (begin != end && *begin == '+') {
        ++begin;
        // Without this check "+-5" would lose its plus and then parse as -5.
        if (begin != end && (*begin == '-' || *begin == '+')) {
            return fallback;
        }
    }
    const auto [ptr, error] = std::from_chars(begin, end, integer);
    // The whole text must be one number in range: "42" gives 42, while "42px" stops before the
    // end, " 42" fails on the space and a value beyond 64 bits reports an error, so all three give
    // the fallback.
    if (error != std::errc() || ptr != end || begin == end) {
        return fallback;
    }
    return integer;
}

SelectionContext SelectionContext::fromMap(const ChannelMap& map) {
    SelectionContext c;
    c._text = sanitizeCapturedText(textOr(map, "text", {}));
    c._hwnd = textOr(map, "hwnd", {});
    c._controlHwnd = textOr(map, "controlHwnd", {});
    c._processId = _asInt(channelValue(map, "processId"));
    c._processName = textOr(map, "processName", {});
    c._windowTitle = textOr(map, "windowTitle", {});
    c._appKind = textOr(map, "appKind", c._appKind);
    c._className = textOr(map, "className", {});
    c._automationId = textOr(map, "automationId", {});
    c._runtimeId = textOr(map, "runtimeId", {});
    c._captureMethod = textOr(map, "captureMethod", c._captureMethod);
    c._replaceStrategy = textOr(map, "replaceStrategy", c._replaceStrategy);
    // The two booleans lean opposite ways. This one is true only for a real true, whereas
    // "clipboardRestored" below is false only for a real false; the text "false" therefore leaves
    // that one true.
    const auto* canNative = channelValue(map, "canNativeReplace").getIf<bool>();
    c._canNativeReplace = canNative && *canNative;
    c._selStart = _asInt(channelValue(map, "selStart"), -1);
    c._selEnd = _asInt(channelValue(map, "selEnd"), -1);
    const auto* restored = channelValue(map, "clipboardRestored").getIf<bool>();
    c._clipboardRestored = !(restored && !*restored);
    return c;
}

QString SelectionContext::sanitizeCapturedText(const QString& input) {
    QString unified = input;
    // Pairs go first. If lone carriage returns were replaced before them, "a\r\nb" would end up
    // with two line feeds instead of one.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(QChar(u'\r'), QChar(u'\n'));
    QString result;
    result.reserve(unified.size());
    for (const QChar ch : unified) {
        const char16_t unit = ch.unicode();
        // Tab (0x09) and line feed (0x0A) fall between the ranges and stay. 0x0D needs no test
        // because the replacements above have removed it. Surrogates lie far above 0x1F, so no
        // pair is split.
        const bool dropped = unit <= 0x08 || unit == 0x0B || unit == 0x0C || (unit >= 0x0E && unit <= 0x1F);
        if (!dropped) {
            result.append(ch);
        }
    }
    return result;
}

ChannelEntries SelectionContext::toChannelMap() const {
    return {
        {"text", textValue(_text)},
        {"hwnd", textValue(_hwnd)},
        {"controlHwnd", textValue(_controlHwnd)},
        {"processId", engine::EncodableValue(_processId)},
        {"processName", textValue(_processName)},
        {"windowTitle", textValue(_windowTitle)},
        {"appKind", textValue(_appKind)},
        {"className", textValue(_className)},
        {"automationId", textValue(_automationId)},
        {"runtimeId", textValue(_runtimeId)},
        {"captureMethod", textValue(_captureMethod)},
        {"replaceStrategy", textValue(_replaceStrategy)},
        {"canNativeReplace", engine::EncodableValue(_canNativeReplace)},
        {"selStart", engine::EncodableValue(_selStart)},
        {"selEnd", engine::EncodableValue(_selEnd)},
        {"clipboardRestored", engine::EncodableValue(_clipboardRestored)},
    };
}

// A title of white space alone counts as empty and falls through to the process name.
QString SelectionContext::sourceLabel() const {
    const QString title = trimWhiteSpace(_windowTitle);
    if (!title.isEmpty()) {
        return title + QStringLiteral(" (") + _processName + QStringLiteral(")");
    }
    if (!_processName.isEmpty()) {
        return _processName;
    }
    return _appKind;
}

}  // namespace quillon
