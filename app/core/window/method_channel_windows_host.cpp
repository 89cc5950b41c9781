/*
 * Carries the window operations to the host program as named calls on one method channel, and
 * turns the host's own calls into events. Arguments are packed into a map or list, call() sends
 * them and sorts the reply, and a reader checks and converts the answer where one is expected. The
 * caller's ratio multiplies positions and sizes on the way out and divides them on the way in,
 * except for clickable regions, which go unscaled. A refused, unanswered or malformed reply
 * reaches the awaiting caller as a WindowsHostError.
 */
#include "app/core/window/method_channel_windows_host.h"

#include "app/core/kit/channel_call.h"
#include "app/core/window/display_geometry.h"
#include "app/core/window/windows_host_error.h"

#include <cmath>
#include <cstdint>

namespace quillon {

namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

// Nearest integer, halves away from zero.
EncodableValue pixels(double value) { return EncodableValue(static_cast<std::int64_t>(std::llround(value))); }

// The items of an initializer list are const, so each value is copied into the map; a repeated key
// keeps its last value.
EncodableValue entries(std::initializer_list<std::pair<const char*, EncodableValue>> items) {
    EncodableMap map;
    for (const auto& [key, value] : items) {
        map.insert_or_assign(EncodableValue(key), value);
    }
    return map;
}

// Does not return, so callers may dereference the value they have just checked straight after the
// call.
[[noreturn]] void badReply(const std::string& what) {
    throw WindowsHostError(WindowsHostError::Kind::badReply, {}, what);
}

// Touches nothing of the bridge after the call has been sent.
QCoro::Task<EncodableValue> call(engine::MethodChannel& channel, std::string method, EncodableValue arguments = {}) {
    // The method name is not moved here because the error texts below still need it.
    engine::MethodReply reply = co_await invokeChannelMethod(channel, method, std::move(arguments));
    switch (reply.kind) {
    case engine::MethodReply::Kind::success:
        co_return std::move(reply.value);
    case engine::MethodReply::Kind::error:
        // For "hide" with code "busy" and message "later" the text is "hide failed: busy (later)";
        // without a message the brackets are left out.
        throw WindowsHostError(WindowsHostError::Kind::hostError, reply.code,
                               method + " failed: " + reply.code +
                                   (reply.message ? " (" + *reply.message + ")" : std::string()));
    case engine::MethodReply::Kind::notImplemented:
        break;
    }
    throw WindowsHostError(WindowsHostError::Kind::notImplemented, {}, "the host does not answer " + method);
}

// Accepts whole and fractional encodings alike, so 96 and 96.0 read the same; otherwise the result
// is empty and the caller decides whether that is an error.
std::optional<double> number(const EncodableValue& value) {
    std::int64_t integer = 0;
    if (value.toInt64(integer)) return static_cast<double>(integer);
    if (const auto* real = value.getIf<double>()) return *real;
    return std::nullopt;
}

// A missing key and a value of the wrong type end in the same error, such as: a work area has no
// numeric "left".
double requiredNumber(const EncodableValue& map, const char* key, const char* what) {
    const auto* value = engine::findKey(map, key);
    const auto n = value ? number(*value) : std::nullopt;
    if (!n) {
        badReply(std::string(what) + " has no numeric \"" + key + "\"");
    }
    return *n;
}

// A list of any kind (the typed lists included) as its element count; absent for a non-list.
std::optional<std::size_t> listSize(const EncodableValue& value) {
    return std::visit(
        [](const auto& v) -> std::optional<std::size_t> {
            using T = std::decay_t<decltype(v)>;
            // Chosen at compile time, since alternatives such as bool have no size(). Texts and
            // maps do have one but must not pass for lists, hence the explicit types.
            if constexpr (std::is_same_v<T, EncodableList> || std::is_same_v<T, engine::ByteList> ||
                          std::is_same_v<T, std::vector<std::int32_t>> ||
                          std::is_same_v<T, std::vector<std::int64_t>> || std::is_same_v<T, std::vector<double>> ||
                          std::is_same_v<T, std::vector<float>>) {
                return v.size();
            } else {
                return std::nullopt;
            }
        },
        value.variant());
}

// The fallback area stands in only for null or an empty list; a filled list without any map gives
// an empty vector. The ratio is a divisor and must not be zero.
std::vector<WorkArea> readWorkAreas(const EncodableValue& reply, double r) {
    if (reply.isNull()) {
        return {kFallbackWorkArea};
    }
    const auto size = listSize(reply);
    if (!size) {
        badReply("getWorkAreas answered with something that is not a list");
    }
    if (*size == 0) {
        return {kFallbackWorkArea};
    }
    std::vector<WorkArea> areas;
    const auto* items = reply.getIf<EncodableList>();
    if (!items) {
        return areas;  // a typed list holds no maps
    }
    for (const auto& item : *items) {
        // An item that is not a map is skipped, whereas a map lacking one of the four numbers
        // below rejects the whole reply.
        if (!item.is<EncodableMap>()) {
            continue;
        }
        // With a ratio of 1.5, a left edge of 1920 from the host becomes 1280.
        const double left = requiredNumber(item, "left", "a work area") / r;
        const double top = requiredNumber(item, "top", "a work area") / r;
        const double width = requiredNumber(item, "width", "a work area") / r;
        const double height = requiredNumber(item, "height", "a work area") / r;
        double scale = 1.0;
        // Absent or null keeps 1.0, but any other value that is not a number is an error. The
        // scale is passed on as sent, not divided by the ratio.
        if (const auto* value = engine::findKey(item, "scale"); value && !value->isNull()) {
            const auto n = number(*value);
            if (!n) {
                badReply("a work area's \"scale\" is not a number");
            }
            scale = *n;
        }
        // Optional: a missing or non-bool value reads as not primary.
        const auto* primary = engine::findKey(item, "primary");
        const bool isPrimary = primary && primary->is<bool>() && *primary->getIf<bool>();
        areas.push_back(WorkArea{QRectF(left, top, width, height), scale, isPrimary});
    }
    return areas;
}

// Null counts as the origin rather than as a bad reply.
QPointF readCursor(const EncodableValue& reply, double r) {
    if (reply.isNull()) {
        return {0, 0};
    }
    if (!reply.is<EncodableMap>()) {
        badReply("getCursorPosition answered with something that is not a map");
    }
    return {requiredNumber(reply, "x", "the cursor position") / r, requiredNumber(reply, "y", "the cursor position") / r};
}

// Null counts as not registered; only a non-null value of another type throws.
bool readRegistered(const EncodableValue& reply) {
    if (reply.isNull()) {
        return false;
    }
    const auto* registered = reply.getIf<bool>();
    if (!registered) {
        badReply("registerHotkey answered with something that is not a bool");
    }
    return *registered;
}

// Drops only the value: an error thrown by call() still reaches whoever awaits this task.
QCoro::Task<> callIgnoringReply(engine::MethodChannel& channel, std::string method, EncodableValue arguments = {}) {
    co_await call(channel, std::move(method), std::move(arguments));
}

// Takes the task and the reader by value, so both live in the coroutine until the reply comes,
// long after the calling function has returned. The result type follows from what the reader
// returns, and its exceptions surface through the task.
template <typename Read>
auto readReply(QCoro::Task<EncodableValue> reply, Read read) -> QCoro::Task<decltype(read(EncodableValue()))> {
    co_return read(co_await std::move(reply));
}

}  // namespace

MethodChannelWindowsHost::MethodChannelWindowsHost(engine::BinaryMessenger& messenger)
    : _channel(messenger, kWindowsHostChannelName) {
    // The handler captures this, so it must be removed before the object goes; dispose() does
    // that.
    _channel.setMethodCallHandler([this](const engine::MethodCall& c, std::unique_ptr<engine::MethodResult> result) {
        _onMethod(c, std::move(result));
    });
}

// Runs dispose() again if the owner has already called it, so each step there must tolerate
// repetition.
MethodChannelWindowsHost::~MethodChannelWindowsHost() { dispose(); }

void MethodChannelWindowsHost::_onMethod(const engine::MethodCall& c, std::unique_ptr<engine::MethodResult> result) {
    if (c.method == "onTrayAction") {
        const auto* action = c.arguments.getIf<std::string>();
        if (!action) {
            result->error("bad_args", "onTrayAction expects a text");
            // Leaves here because the success() at the end would answer the same result a second
            // time.
            return;
        }
        _trayActions.add(QString::fromStdString(*action));
    } else if (c.method == "onHotkey") {
        _hotkeys.add();
    } else if (c.method == "onDisplaysChanged") {
        _displayChanges.add();
    }
    // Unknown names are answered too, with null: the host ignores the replies, and a call it
    // makes must never look like a failure on its side.
    result->success();
}

// The handler goes first, so that no host call is delivered to a stream already closed.
void MethodChannelWindowsHost::dispose() {
    _channel.setMethodCallHandler({});
    _trayActions.close();
    _hotkeys.close();
    _displayChanges.close();
}

// Like the operations below, a plain function that hands on the helper's task; the task refers to
// the channel, not to this object.
QCoro::Task<> MethodChannelWindowsHost::showNoActivate() { return callIgnoringReply(_channel, "showNoActivate"); }

QCoro::Task<> MethodChannelWindowsHost::hide() { return callIgnoringReply(_channel, "hide"); }

QCoro::Task<> MethodChannelWindowsHost::restoreNoActivate() { return callIgnoringReply(_channel, "restoreNoActivate"); }

QCoro::Task<> MethodChannelWindowsHost::focusForTextInput() { return callIgnoringReply(_channel, "focusForTextInput"); }

// Each value is scaled and then rounded on its own: x 100.5 at a ratio of 1.5 is 150.75 and goes
// out as 151. The sum of rounded x and width can therefore differ by a pixel from the rounded
// right edge.
QCoro::Task<> MethodChannelWindowsHost::moveNoActivate(QPointF origin, QSizeF size, double r) {
    return callIgnoringReply(_channel, "moveNoActivate",
                             entries({{"x", pixels(origin.x() * r)},
                                      {"y", pixels(origin.y() * r)},
                                      {"width", pixels(size.width() * r)},
                                      {"height", pixels(size.height() * r)}}));
}

QCoro::Task<std::vector<WorkArea>> MethodChannelWindowsHost::getWorkAreas(double r) {
    // The ratio is captured by value because the reader may run after this function has returned.
    return readReply(call(_channel, "getWorkAreas"), [r](const EncodableValue& reply) { return readWorkAreas(reply, r); });
}

QCoro::Task<QPointF> MethodChannelWindowsHost::getCursorPosition(double r) {
    return readReply(call(_channel, "getCursorPosition"), [r](const EncodableValue& reply) { return readCursor(reply, r); });
}

QCoro::Task<bool> MethodChannelWindowsHost::registerHotkey(bool control, bool alt, bool shift, bool win, int vk) {
    return readReply(call(_channel, "registerHotkey",
                          entries({{"control", control},
                                   {"alt", alt},
                                   {"shift", shift},
                                   {"win", win},
                                   {"vk", static_cast<std::int64_t>(vk)}})),
                     readRegistered);
}

// An empty vector is still sent, as an empty list. The size keys are "w" and "h" here, unlike the
// "width" and "height" of moveNoActivate.
QCoro::Task<> MethodChannelWindowsHost::setClickableRegions(std::vector<ClickableRegion> regions) {
    EncodableList list;
    list.reserve(regions.size());
    for (const auto& region : regions) {
        const QRectF& rect = region.rect;
        list.push_back(entries({{"x", pixels(rect.left())},
                                {"y", pixels(rect.top())},
                                {"w", pixels(rect.right() - rect.left())},
                                {"h", pixels(rect.bottom() - rect.top())}}));
    }
    return callIgnoringReply(_channel, "setClickableRegions", std::move(list));
}

}  // namespace quillon
