// SelectionContext: the text captured from another application together with everything the
// host needs later to find the same selection again (window, process, control, UI Automation
// identity, how the text was read and how it can be replaced).
//
// An immutable value shared by copy. It is built only from a capture reply (`fromMap`), so its
// text has always been through `sanitizeCapturedText`. Window handles stay the host's decimal
// strings; the application never interprets them. Created and read on the UI thread; being a
// plain value it may be copied anywhere.
#pragma once

#include "app/features/text_capture/selection_channel_map.h"

#include <QString>

#include <cstdint>

namespace quillon {

class SelectionContext {
public:
    // Reads the sixteen context keys from a flat map (the capture reply itself). Never fails: a
    // missing or null key takes its default, a non-text value in a text field becomes its text
    // form, integers accept text digits, and the booleans count only a real boolean.
    static SelectionContext fromMap(const ChannelMap& map);

    // Line ends unified to "\n" and C0 control characters other than tab and line feed removed.
    static QString sanitizeCapturedText(const QString& text);

    // The sixteen keys in field order, with integers and booleans as such and all else as text.
    ChannelEntries toChannelMap() const;

    // "Title (process)" when the trimmed title is not empty, else the process name, else the
    // application kind: how the views name the source of a selection.
    QString sourceLabel() const;

    const QString& text() const { return _text; }
    const QString& hwnd() const { return _hwnd; }
    const QString& controlHwnd() const { return _controlHwnd; }
    std::int64_t processId() const { return _processId; }
    const QString& processName() const { return _processName; }
    const QString& windowTitle() const { return _windowTitle; }
    const QString& appKind() const { return _appKind; }
    const QString& className() const { return _className; }
    const QString& automationId() const { return _automationId; }
    const QString& runtimeId() const { return _runtimeId; }
    const QString& captureMethod() const { return _captureMethod; }
    const QString& replaceStrategy() const { return _replaceStrategy; }
    bool canNativeReplace() const { return _canNativeReplace; }
    std::int64_t selStart() const { return _selStart; }
    std::int64_t selEnd() const { return _selEnd; }
    bool clipboardRestored() const { return _clipboardRestored; }

    friend bool operator==(const SelectionContext&, const SelectionContext&) = default;

private:
    SelectionContext() = default;

    // An integer as it is; anything else by its text form parsed as a signed decimal integer,
    // else `fallback` (so the real 3.0, whose text form is "3.0", reads as the fallback).
    static std::int64_t _asInt(const engine::EncodableValue& value, std::int64_t fallback = 0);

    QString _text;
    QString _hwnd;
    QString _controlHwnd;
    std::int64_t _processId = 0;
    QString _processName;
    QString _windowTitle;
    QString _appKind = QStringLiteral("generic");
    QString _className;
    QString _automationId;
    QString _runtimeId;
    QString _captureMethod = QStringLiteral("selection");
    QString _replaceStrategy = QStringLiteral("none");
    bool _canNativeReplace = false;
    std::int64_t _selStart = -1;
    std::int64_t _selEnd = -1;
    bool _clipboardRestored = true;
};

}  // namespace quillon
