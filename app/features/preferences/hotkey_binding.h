// The global shortcut that summons the assistant: four modifier flags, the Windows virtual-key
// code of the main key and the name shown to the user (Ctrl+Alt+R unless the user records
// another). Kept in the preferences as JSON, sent to the host for registration, and recorded
// from the chord the user presses in Settings.
//
// An immutable value; any thread (fromKeyEvent reads only the event it is given).
#pragma once

#include "app/core/kit/json.h"

#include <QString>
#include <Qt>

#include <optional>

class QKeyEvent;

namespace quillon {

struct HotkeyBinding {
    bool control = true;
    bool alt = true;
    bool shift = false;
    bool win = false;
    int vk = 82;
    QString keyName = QStringLiteral("R");

    // Ctrl+Alt+R.
    static HotkeyBinding defaultBinding() { return {}; }

    // {"control", "alt", "shift", "win", "vk", "keyName"} in this order.
    Json toJson() const;
    // A modifier is set only by the boolean true; a missing or null `vk` is 82 and a missing or
    // null `keyName` is "R". A `vk` that is no integer (or does not fit one) or a `keyName` that
    // is no text throws JsonTypeError; callers then fall back to the default binding.
    static HotkeyBinding fromJson(const Json& object);

    // "Ctrl", "Alt", "Shift", "Win" for the modifiers set, then the key name, joined by "+".
    QString display() const;

    // The binding for a key-down event, or nothing: key repeats and releases, modifier keys
    // alone, and keys that cannot be bound (anything but Space, A-Z, the main-row digits and
    // F1-F12) give nothing, so recording goes on until a whole chord is pressed.
    static std::optional<HotkeyBinding> fromKeyEvent(const QKeyEvent& event);

    bool operator==(const HotkeyBinding&) const = default;
};

// The main key of a binding: its name and Windows virtual-key code.
struct BindableKey {
    QString keyName;
    int vk = 0;
    bool operator==(const BindableKey&) const = default;
};

// How fromKeyEvent reads the main key; public so both readings can be tested on any platform.
namespace hotkey_keys {
// Control, Alt (and AltGr), Shift and Meta/Super, generic or sided.
bool isModifier(int qtKey);
// On Windows the virtual key of the event is read directly: Qt reports the shifted character
// ("!" for Shift+1), while the host registers the physical key.
std::optional<BindableKey> fromWindowsVirtualKey(quint32 vk);
// Elsewhere the Qt key is mapped; digits typed on the numeric keypad carry KeypadModifier and
// cannot be bound.
std::optional<BindableKey> fromQtKey(int qtKey, Qt::KeyboardModifiers modifiers);
}  // namespace hotkey_keys

}  // namespace quillon
