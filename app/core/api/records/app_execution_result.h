// AppExecutionResult: the whole result of one tool run (executeApp).
//
// `text` is the tool's text (or the reply's "content" when that is text), `content` the
// structured result when the backend sent an object, `note` a remark to show beside it.
// Immutable; made only by fromJson; owned by whoever received it. UI thread.
#pragma once

#include "app/core/kit/json.h"

#include <optional>
#include <string>

namespace quillon {

class AppExecutionResult {
public:
    // Throws JsonTypeError when a member has the wrong type.
    static AppExecutionResult fromJson(const Json& object);

    const std::string& text() const { return _text; }
    const std::optional<Json>& content() const { return _content; }
    const std::string& note() const { return _note; }

private:
    AppExecutionResult() = default;

    std::string _text;
    std::optional<Json> _content;
    std::string _note;
};

}  // namespace quillon
