// SelectionOutcome: one answer of the selection channel as the application sees it: success or
// failure with a code and a sentence for the user, the context of a capture, the strategy of a
// replacement.
//
// An immutable value shared by copy; built by `fromMap` from a reply map, or by `success` and
// `fail` where the application answers for the host (the fake, a channel error, a time limit).
// UI thread.
#pragma once

#include "app/features/text_capture/selection_channel_map.h"
#include "app/features/text_capture/selection_context.h"

#include <QString>

#include <optional>

namespace quillon {

class SelectionOutcome {
public:
    // Success only when "ok" holds the boolean true. A success reply yields a context when its
    // "hwnd" is not empty, and a method from "method", else from "replaceStrategy". A failure
    // keeps only its code and message ("failed" and "The selection operation failed." when
    // missing). Throws SelectionReplyError when "method" is neither text nor null.
    static SelectionOutcome fromMap(const ChannelMap& map);

    static SelectionOutcome success(std::optional<SelectionContext> context = std::nullopt,
                                    std::optional<QString> method = std::nullopt);
    static SelectionOutcome fail(const QString& code, const QString& message);

    bool ok() const { return _ok; }
    const QString& code() const { return _code; }
    const QString& message() const { return _message; }
    const std::optional<SelectionContext>& context() const { return _context; }
    const std::optional<QString>& method() const { return _method; }

    friend bool operator==(const SelectionOutcome&, const SelectionOutcome&) = default;

private:
    SelectionOutcome() = default;

    bool _ok = false;
    QString _code;
    QString _message;
    std::optional<SelectionContext> _context;
    std::optional<QString> _method;
};

}  // namespace quillon
