/*
 * Checks how a shortcut is recognised, stored and shown. A key event becomes a binding only when
 * it is a first press of a letter A to Z, a main-row digit, Space or F1 to F12; a second path
 * reaches the same kinds of key from a Windows virtual-key code. The binding then travels through
 * JSON, where reading is strict about the key and its name but lenient about the modifiers, and
 * ends as display text.
 */
#include "app/features/preferences/hotkey_binding.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QKeyEvent>

namespace quillon {
namespace {

// The four flags come in the order control, alt, shift, win, which is also the order of the JSON
// members and of the display text; swapping two here would change the meaning of the rows below.
HotkeyBinding binding(bool control, bool alt, bool shift, bool win, int vk, const char* name) {
    return {control, alt, shift, win, vk, QString::fromUtf8(name)};
}

struct KeyCase {
    const char* name;
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;
    // Empty when the event must not give a binding.
    std::optional<HotkeyBinding> expected;
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class HotkeyFromKeyEventTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(HotkeyFromKeyEventTest, TurnsAChordIntoABindingOrNothing) {
    const auto& c = GetParam();
    // The text argument stays empty, so the result can rest only on the type, key, modifiers and
    // repeat flag.
    QKeyEvent event(c.type, c.key, c.modifiers, QString(), c.autoRepeat);
    EXPECT_EQ(HotkeyBinding::fromKeyEvent(event), c.expected);
}

constexpr auto Press = QEvent::KeyPress;
const Qt::KeyboardModifiers None = Qt::NoModifier;

// The expected vk is the Windows virtual-key code. Qt's codes for letters and digits have the same
// values, K is 75 in both, but its function keys do not: F1 must become 112, and F12 is 112 + 11 =
// 123. Key_5 from the keypad differs from the main-row digit only by KeypadModifier, so a mapping
// by key alone would bind it. Shift+1 arrives as Key_Exclam, no longer a digit, and gives nothing
// here.
INSTANTIATE_TEST_SUITE_P(
    Table, HotkeyFromKeyEventTest,
    ::testing::Values(
        KeyCase{"CtrlShiftK", Press, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, false,
                binding(true, false, true, false, 75, "K")},
        KeyCase{"AltF4", Press, Qt::Key_F4, Qt::AltModifier, false, binding(false, true, false, false, 115, "F4")},
        KeyCase{"LetterWithoutModifiers", Press, Qt::Key_Q, None, false, binding(false, false, false, false, 81, "Q")},
        KeyCase{"MetaIsTheWindowsKey", Press, Qt::Key_J, Qt::MetaModifier, false,
                binding(false, false, false, true, 74, "J")},
        KeyCase{"AllFourModifiers", Press, Qt::Key_Z,
                Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier, false,
                binding(true, true, true, true, 90, "Z")},
        KeyCase{"MainRowDigit", Press, Qt::Key_0, Qt::ControlModifier, false, binding(true, false, false, false, 48, "0")},
        KeyCase{"Space", Press, Qt::Key_Space, Qt::ControlModifier, false, binding(true, false, false, false, 32, "Space")},
        KeyCase{"F1", Press, Qt::Key_F1, None, false, binding(false, false, false, false, 112, "F1")},
        KeyCase{"F12", Press, Qt::Key_F12, None, false, binding(false, false, false, false, 123, "F12")},
        KeyCase{"F13CannotBeBound", Press, Qt::Key_F13, None, false, std::nullopt},
        KeyCase{"KeypadDigitCannotBeBound", Press, Qt::Key_5, Qt::KeypadModifier, false, std::nullopt},
        KeyCase{"CtrlAloneIsNothing", Press, Qt::Key_Control, Qt::ControlModifier, false, std::nullopt},
        KeyCase{"AltWithCtrlHeldIsNothing", Press, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier, false, std::nullopt},
        KeyCase{"ShiftAloneIsNothing", Press, Qt::Key_Shift, Qt::ShiftModifier, false, std::nullopt},
        KeyCase{"MetaAloneIsNothing", Press, Qt::Key_Meta, Qt::MetaModifier, false, std::nullopt},
        KeyCase{"SuperAloneIsNothing", Press, Qt::Key_Super_L, None, false, std::nullopt},
        KeyCase{"AltGrAloneIsNothing", Press, Qt::Key_AltGr, None, false, std::nullopt},
        KeyCase{"ShiftedDigitSymbolIsNothing", Press, Qt::Key_Exclam, Qt::ShiftModifier, false, std::nullopt},
        KeyCase{"PunctuationIsNothing", Press, Qt::Key_Comma, Qt::ControlModifier, false, std::nullopt},
        KeyCase{"EnterIsNothing", Press, Qt::Key_Return, Qt::ControlModifier, false, std::nullopt},
        KeyCase{"EscapeIsNothing", Press, Qt::Key_Escape, None, false, std::nullopt},
        KeyCase{"ArrowIsNothing", Press, Qt::Key_Left, Qt::AltModifier, false, std::nullopt},
        KeyCase{"LetterOutsideAToZIsNothing", Press, Qt::Key_Adiaeresis, Qt::ControlModifier, false, std::nullopt},
        KeyCase{"RepeatIsNothing", Press, Qt::Key_K, Qt::ControlModifier, true, std::nullopt},
        KeyCase{"ReleaseIsNothing", QEvent::KeyRelease, Qt::Key_K, Qt::ControlModifier, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct VirtualKeyCase {
    quint32 vk;
    std::optional<BindableKey> expected;
    friend void PrintTo(const VirtualKeyCase& c, std::ostream* os) { *os << "vk 0x" << std::hex << c.vk; }
};

class WindowsVirtualKeyTest : public ::testing::TestWithParam<VirtualKeyCase> {};

// On Windows the physical key decides: Shift+1 is the "1" key whatever character it types.
TEST_P(WindowsVirtualKeyTest, MapsOnlyBindableKeys) {
    EXPECT_EQ(hotkey_keys::fromWindowsVirtualKey(GetParam().vk), GetParam().expected);
}

// Without a name function GoogleTest numbers these cases, so the code printed by PrintTo is what
// identifies a failing row. 0x7B and 0x7C sit on either side of the upper bound F12. The keypad's
// 5 is 0x65 while the main row's is 0x35, so here the code alone tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowsVirtualKeyTest,
    ::testing::Values(VirtualKeyCase{0x31, BindableKey{"1", 49}}, VirtualKeyCase{0x30, BindableKey{"0", 48}},
                      VirtualKeyCase{0x41, BindableKey{"A", 65}}, VirtualKeyCase{0x5A, BindableKey{"Z", 90}},
                      VirtualKeyCase{0x20, BindableKey{"Space", 32}}, VirtualKeyCase{0x70, BindableKey{"F1", 112}},
                      VirtualKeyCase{0x7B, BindableKey{"F12", 123}}, VirtualKeyCase{0x7C, std::nullopt},
                      VirtualKeyCase{0x65, std::nullopt},   // numeric keypad 5
                      VirtualKeyCase{0x10, std::nullopt},   // Shift
                      VirtualKeyCase{0xA2, std::nullopt},   // left Ctrl
                      VirtualKeyCase{0x5B, std::nullopt},   // left Windows key
                      VirtualKeyCase{0xBA, std::nullopt},   // ";" on a US keyboard
                      VirtualKeyCase{0x0D, std::nullopt},   // Enter
                      VirtualKeyCase{0x00, std::nullopt}));

TEST(HotkeyBindingJson, WritesTheMembersInOrder) {
    // Compared as text, so the order of the members counts, not only their values; 82 is the code
    // of R.
    EXPECT_EQ(toJsonText(HotkeyBinding::defaultBinding().toJson()),
              R"({"control":true,"alt":true,"shift":false,"win":false,"vk":82,"keyName":"R"})");
}

TEST(HotkeyBindingJson, RoundTripsEveryBinding) {
    for (const auto& original : {HotkeyBinding::defaultBinding(), binding(false, false, true, true, 120, "F9"),
                                 binding(false, false, false, false, 32, "Space"),
                                 binding(true, true, true, true, 48, "0")}) {
        // Goes through text rather than handing the Json object straight back, so what the writer
        // prints must also parse into the types that fromJson accepts.
        EXPECT_EQ(HotkeyBinding::fromJson(parseJson(toJsonText(original.toJson()))), original);
    }
}

struct FromJsonCase {
    const char* name;
    const char* json;
    std::optional<HotkeyBinding> expected;  // nothing: the conversion fails
    friend void PrintTo(const FromJsonCase& c, std::ostream* os) { *os << c.name; }
};

class HotkeyFromJsonTest : public ::testing::TestWithParam<FromJsonCase> {};

TEST_P(HotkeyFromJsonTest, ReadsStrictly) {
    const auto& c = GetParam();
    // Parsed outside EXPECT_THROW, so malformed text in a row fails the test and cannot pass for
    // the type error being looked for.
    const Json object = parseJson(std::string_view(c.json));
    if (c.expected) {
        EXPECT_EQ(HotkeyBinding::fromJson(object), *c.expected);
    } else {
        EXPECT_THROW(HotkeyBinding::fromJson(object), JsonTypeError);
    }
}

// Defaults are taken member by member: "{}" gives plain R, not the Ctrl+Alt+R of defaultBinding().
// A modifier of a wrong type counts as off, while a vk or keyName of a wrong type fails the whole
// conversion. 75.0 is refused although its value is whole, and 99999999999 is beyond the
// 2147483647 that a 32-bit int can hold.
INSTANTIATE_TEST_SUITE_P(
    Table, HotkeyFromJsonTest,
    ::testing::Values(
        FromJsonCase{"EmptyObjectIsRWithoutModifiers", "{}", binding(false, false, false, false, 82, "R")},
        FromJsonCase{"OnlyTheBooleanTrueSetsAModifier",
                     R"({"control": "true", "alt": 1, "shift": null, "win": true, "vk": 75, "keyName": "K"})",
                     binding(false, false, false, true, 75, "K")},
        FromJsonCase{"NullKeyAndNameAreTheDefaults", R"({"control": true, "vk": null, "keyName": null})",
                     binding(true, false, false, false, 82, "R")},
        FromJsonCase{"TextVkFails", R"({"vk": "75"})", std::nullopt},
        FromJsonCase{"RealVkFails", R"({"vk": 75.0})", std::nullopt},
        FromJsonCase{"VkBeyondAnIntegerFails", R"({"vk": 99999999999})", std::nullopt},
        FromJsonCase{"NumericKeyNameFails", R"({"keyName": 5})", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HotkeyBindingDisplay, JoinsTheModifiersInOrderThenTheKey) {
    EXPECT_EQ(HotkeyBinding::defaultBinding().display(), "Ctrl+Alt+R");
    EXPECT_EQ(binding(false, false, true, true, 120, "F9").display(), "Shift+Win+F9");
    EXPECT_EQ(binding(true, true, true, true, 75, "K").display(), "Ctrl+Alt+Shift+Win+K");
    EXPECT_EQ(binding(false, false, false, false, 32, "Space").display(), "Space");
}

}  // namespace
}  // namespace quillon
