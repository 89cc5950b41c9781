/*
 * Converts a shortcut between a key press, the HotkeyBinding value, its JSON object and the text
 * shown to the user. A press goes through fromKeyEvent, which filters out events that cannot
 * complete a chord, has hotkey_keys identify the main key and then adds the modifier flags. Both
 * key readings give Windows codes, so a recorded binding has the same form on every platform.
 * Nothing here keeps state between calls.
 */
#include "app/features/preferences/hotkey_binding.h"

#include <QKeyEvent>
#include <QStringList>

#include <limits>

namespace quillon {

namespace {

constexpr int kSpaceVk = 32;
// F1 to F12 have consecutive codes, 112 to 123, so a function key's number follows from its
// offset.
constexpr int kF1Vk = 112;
constexpr int kFunctionKeyCount = 12;

// Absent keys and values of another type, such as 1 or "true", count as false instead of throwing.
bool isTrue(const Json& object, const char* key) {
    if (!object.is_object()) {
        return false;
    }
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

Json HotkeyBinding::toJson() const {
    Json json = Json::object();
    json["control"] = control;
    json["alt"] = alt;
    json["shift"] = shift;
    json["win"] = win;
    json["vk"] = vk;
    json["keyName"] = toUtf8(keyName);
    return json;
}

HotkeyBinding HotkeyBinding::fromJson(const Json& object) {
    HotkeyBinding binding;
    // These overwrite the struct's own defaults, so an empty object gives plain R without
    // modifiers, not Ctrl+Alt+R.
    binding.control = isTrue(object, "control");
    binding.alt = isTrue(object, "alt");
    binding.shift = isTrue(object, "shift");
    binding.win = isTrue(object, "win");
    const auto vk = optInt(object, "vk");
    // Checked before the cast, which would silently turn an out-of-range number into a different
    // code.
    if (vk && (*vk < std::numeric_limits<int>::min() || *vk > std::numeric_limits<int>::max())) {
        throw JsonTypeError("vk does not fit a virtual-key code");
    }
    binding.vk = vk ? static_cast<int>(*vk) : 82;
    const auto keyName = optString(object, "keyName");
    binding.keyName = keyName ? toQString(*keyName) : QStringLiteral("R");
    return binding;
}

QString HotkeyBinding::display() const {
    QStringList parts;
    if (control) parts << QStringLiteral("Ctrl");
    if (alt) parts << QStringLiteral("Alt");
    if (shift) parts << QStringLiteral("Shift");
    if (win) parts << QStringLiteral("Win");
    parts << keyName;
    return parts.join(QLatin1Char('+'));
}

std::optional<HotkeyBinding> HotkeyBinding::fromKeyEvent(const QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat()) {
        return std::nullopt;
    }
    if (hotkey_keys::isModifier(event.key())) {
        return std::nullopt;
    }
    std::optional<BindableKey> key;
#ifdef Q_OS_WIN
    // Synthesised events carry no virtual key; the Qt key is the only reading then.
    if (event.nativeVirtualKey() != 0) {
        key = hotkey_keys::fromWindowsVirtualKey(event.nativeVirtualKey());
    } else {
        key = hotkey_keys::fromQtKey(event.key(), event.modifiers());
    }
#else
    key = hotkey_keys::fromQtKey(event.key(), event.modifiers());
#endif
    if (!key) {
        return std::nullopt;
    }
    // No modifier is required: F5 alone gives a binding with all four flags false and vk 116.
    const Qt::KeyboardModifiers held = event.modifiers();
    HotkeyBinding binding;
    binding.control = held.testFlag(Qt::ControlModifier);
    binding.alt = held.testFlag(Qt::AltModifier);
    binding.shift = held.testFlag(Qt::ShiftModifier);
    binding.win = held.testFlag(Qt::MetaModifier);
    binding.vk = key->vk;
    binding.keyName = key->keyName;
    return binding;
}

namespace hotkey_keys {

// Lock keys are not listed; they get past this test and are refused by the key mapping instead.
bool isModifier(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Shift:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// Keypad digits have codes of their own, 96 to 105, and so match no range here. Code 114 gives F3:
// 114 - 112 + 1.
std::optional<BindableKey> fromWindowsVirtualKey(quint32 vk) {
    const int code = static_cast<int>(vk);
    if (code == kSpaceVk) {
        return BindableKey{QStringLiteral("Space"), kSpaceVk};
    }
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) {
        return BindableKey{QString(QChar(code)), code};
    }
    if (code >= kF1Vk && code < kF1Vk + kFunctionKeyCount) {
        return BindableKey{QStringLiteral("F%1").arg(code - kF1Vk + 1), code};
    }
    return std::nullopt;
}

std::optional<BindableKey> fromQtKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (qtKey == Qt::Key_Space) {
        return BindableKey{QStringLiteral("Space"), kSpaceVk};
    }
    // Qt's keys for letters and digits are their upper-case character codes, which are also the
    // Windows virtual-key codes.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        return BindableKey{QString(QChar(qtKey)), qtKey};
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        // Qt gives keypad digits the same key values as the main row, so only the modifier tells
        // them apart.
        if (modifiers.testFlag(Qt::KeypadModifier)) {
            return std::nullopt;
        }
        return BindableKey{QString(QChar(qtKey)), qtKey};
    }
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + kFunctionKeyCount) {
        // Qt::Key_F5 gives n = 5 and the virtual key 112 + 5 - 1 = 116.
        const int n = qtKey - Qt::Key_F1 + 1;
        return BindableKey{QStringLiteral("F%1").arg(n), kF1Vk + n - 1};
    }
    return std::nullopt;
}

}  // namespace hotkey_keys

}  // namespace quillon
