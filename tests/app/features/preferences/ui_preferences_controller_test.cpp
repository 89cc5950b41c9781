/*
 * Checks how a preferences controller loads, holds and writes one JSON file. Each test gets its
 * own temporary folder, so the file exists only if the test writes it or a setter stores
 * something. Most tests wait for the load to finish, call setters, wait for each result, and then
 * compare the state in memory with the file read back from disk. Two tests work on a controller
 * that has not loaded yet, to pin down what the load publishes and which side wins when a change
 * comes first. Tables of cases cover stored values and the two tool lists.
 */
#include "app/features/preferences/ui_preferences_controller.h"

#include "tests/support/qt_test_support.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <limits>
#include <memory>

namespace quillon {
namespace {


class UiPreferencesControllerTest : public ::testing::Test {
protected:
    // Nothing creates the file here. A test that skips writeFileText() starts with no file at all,
    // and PersistingWithoutACustomSizeWritesNothing depends on that.
    QString path() const { return _dir.filePath(QStringLiteral("preferences.json")); }

    // The ASSERT leaves only this helper, not the calling test. The QFile closes when it goes out
    // of scope, so the text is on disk before a controller is opened on it.
    void writeFileText(const QByteArray& text) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // A file that cannot be opened reads as an empty object, so contains() is false both for a
    // missing file and for a missing key. Use QFile::exists() where the difference matters.
    Json fileJson() const {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly)) return Json::object();
        return parseJson(file.readAll());
    }

    // The controller comes back before its load has finished; the tests that call this directly
    // assert so. Changes made at this point race with the file's contents on purpose.
    std::unique_ptr<UiPreferencesController> open() {
        return std::make_unique<UiPreferencesController>(std::make_shared<PreferenceStore>(path()));
    }

    // EXPECT is used because gtest's ASSERT macros need a function returning void. If the wait
    // times out, the test is marked as failed but carries on with an unloaded controller.
    std::unique_ptr<UiPreferencesController> openLoaded() {
        auto controller = open();
        EXPECT_TRUE(test::waitUntil([&] { return controller->isLoaded(); }));
        return controller;
    }

    // Belongs to the fixture, so it outlives the controllers, which are locals of the test bodies.
    // The folder and its contents are removed with it.
    QTemporaryDir _dir;
};

struct LoadCase {
    const char* name;
    const char* file;
    // Only the fields that should differ from the defaults; copyWith() fills in the others.
    UiPreferences::Changes expected;
    // Keys that were present but held an unusable value. Clamped scales, unknown theme or preset
    // names and nulls are not reported here.
    QStringList ignored;
    // gtest finds this through argument-dependent lookup and prints the case name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

// The four flags are positional, so their order matters: binding(true, false, true, false, 75,
// "K") is Control and Shift with K.
HotkeyBinding binding(bool control, bool alt, bool shift, bool win, int vk, const char* name) {
    return {control, alt, shift, win, vk, QString::fromUtf8(name)};
}

class UiPreferencesLoadTest : public UiPreferencesControllerTest,
                              public ::testing::WithParamInterface<LoadCase> {};

TEST_P(UiPreferencesLoadTest, StoredValuesBecomeTheRecord) {
    const LoadCase& c = GetParam();
    writeFileText(c.file);
    auto controller = openLoaded();
    // The whole record is compared, so each case also proves that the fields it does not name kept
    // their defaults.
    EXPECT_EQ(controller->state(), UiPreferences().copyWith(c.expected));
    EXPECT_EQ(controller->ignoredKeys(), c.ignored);
}

// An out-of-range scale is clamped silently, while a value of the wrong type falls back and its
// key is reported: 1000 becomes 1.3, but the text "1.2" leaves 1.0 and lists qx_uiScale. The
// custom size stands or falls as a pair: width 0 with height 600 drops both yet reports only the
// width, whereas a width of 500 with no height is kept. The hotkey is JSON inside a JSON string,
// hence the escaped quotes; stored as a plain object it is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, UiPreferencesLoadTest,
    ::testing::Values(
        LoadCase{"EmptyFileGivesDefaults", "{}", {}, {}},
        LoadCase{"EveryKey",
                 R"({"qx_themeMode": "dark", "qx_uiScale": 1.2, "qx_panelSize": "wide",
                     "qx_panelWidth": 600, "qx_panelHeight": 650.5,
                     "qx_hotkey": "{\"control\":false,\"alt\":true,\"shift\":true,\"win\":true,\"vk\":120,\"keyName\":\"F9\"}",
                     "qx_orbX": 10.5, "qx_orbY": -20, "qx_pinnedTools": ["a", "b"],
                     "qx_recentTools": ["c"], "qx_installKey": "untouched"})",
                 {.themeMode = ThemeMode::dark, .uiScale = 1.2, .panelSize = PanelSizePreset::wide,
                  .panelWidth = 600, .panelHeight = 650.5,
                  .hotkey = binding(false, true, true, true, 120, "F9"), .orbX = 10.5, .orbY = -20,
                  .pinnedTools = QStringList{"a", "b"}, .recentTools = QStringList{"c"}},
                 {}},
        LoadCase{"ThemeNamesMatchExactly", R"({"qx_themeMode": "Dark"})", {}, {}},
        LoadCase{"LightTheme", R"({"qx_themeMode": "light"})", {.themeMode = ThemeMode::light}, {}},
        LoadCase{"UnknownPresetIsComfortable", R"({"qx_panelSize": "huge"})", {}, {}},
        LoadCase{"CompactPreset", R"({"qx_panelSize": "compact"})",
                 {.panelSize = PanelSizePreset::compact}, {}},
        LoadCase{"IntegerScaleIsAScale", R"({"qx_uiScale": 1})", {.uiScale = 1.0}, {}},
        // The scale is held to the settings' range, 0.9 to 1.3.
        LoadCase{"HugeScaleIsClamped", R"({"qx_uiScale": 1000})", {.uiScale = 1.3}, {}},
        LoadCase{"LargestRealScaleIsClamped", R"({"qx_uiScale": 1e308})", {.uiScale = 1.3}, {}},
        LoadCase{"ZeroScaleIsClamped", R"({"qx_uiScale": 0})", {.uiScale = 0.9}, {}},
        LoadCase{"NegativeScaleIsClamped", R"({"qx_uiScale": -1})", {.uiScale = 0.9}, {}},
        // JSON has no NaN: the file is unreadable, and what came before the NaN is kept.
        LoadCase{"NaNScaleFallsBack", R"({"qx_themeMode": "dark", "qx_uiScale": NaN})",
                 {.themeMode = ThemeMode::dark}, {}},
        LoadCase{"OrbFarOffEveryScreenFallsBack", R"({"qx_orbX": 1e308, "qx_orbY": 40})", {.orbY = 40.0},
                 {"qx_orbX"}},
        LoadCase{"HugeCustomSizeFallsBack", R"({"qx_panelWidth": 1e12, "qx_panelHeight": 600})", {},
                 {"qx_panelWidth"}},
        LoadCase{"ScaleAsTextFallsBackAlone", R"({"qx_uiScale": "1.2", "qx_themeMode": "dark"})",
                 {.themeMode = ThemeMode::dark}, {"qx_uiScale"}},
        LoadCase{"HotkeyThatIsNotJson", R"({"qx_hotkey": "Ctrl+K"})", {}, {"qx_hotkey"}},
        LoadCase{"HotkeyWithTextVk", R"({"qx_hotkey": "{\"vk\":\"75\"}"})", {}, {"qx_hotkey"}},
        LoadCase{"HotkeyThatIsAnArray", R"({"qx_hotkey": "[1]"})", {}, {"qx_hotkey"}},
        LoadCase{"HotkeyStoredAsObject", R"({"qx_hotkey": {"vk": 75}})", {}, {"qx_hotkey"}},
        LoadCase{"HotkeyEmptyObjectIsRWithoutModifiers", R"({"qx_hotkey": "{}"})",
                 {.hotkey = binding(false, false, false, false, 82, "R")}, {}},
        LoadCase{"OrbAsTextFallsBackAlone", R"({"qx_orbX": "10", "qx_orbY": 20, "qx_panelSize": "large"})",
                 {.panelSize = PanelSizePreset::large, .orbY = 20.0}, {"qx_orbX"}},
        LoadCase{"ZeroCustomWidthDropsTheCustomSize", R"({"qx_panelWidth": 0, "qx_panelHeight": 600})",
                 {}, {"qx_panelWidth"}},
        LoadCase{"CustomHeightAsTextDropsTheCustomSize",
                 R"({"qx_panelWidth": 500, "qx_panelHeight": true})", {}, {"qx_panelHeight"}},
        LoadCase{"HalfACustomSizeIsKeptAsStored", R"({"qx_panelWidth": 500})", {.panelWidth = 500.0}, {}},
        LoadCase{"ListWithANumberFallsBack", R"({"qx_pinnedTools": ["a", 1], "qx_recentTools": "a"})",
                 {}, {"qx_pinnedTools", "qx_recentTools"}},
        LoadCase{"NullsReadAsMissing", R"({"qx_uiScale": null, "qx_orbX": null, "qx_themeMode": null})",
                 {}, {}},
        LoadCase{"TruncatedFileKeepsItsWholeMembers", "{\"qx_themeMode\": \"dark\", \"qx_panelSize\": \"wi",
                 {.themeMode = ThemeMode::dark}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiPreferencesControllerTest, StartsWithDefaultsAndPublishesTheLoadedRecordOnce) {
    writeFileText(R"({"qx_themeMode": "dark"})");
    auto controller = open();
    EXPECT_FALSE(controller->isLoaded());
    EXPECT_EQ(controller->state(), UiPreferences());
    int published = 0;
    // Connected after the constructor but before the event loop gets to run the load, so the one
    // signal cannot be missed.
    QObject::connect(controller.get(), &UiPreferencesController::stateChanged,
                     [&](const UiPreferences& state) {
                         ++published;
                         EXPECT_EQ(state.themeMode, ThemeMode::dark);
                     });
    ASSERT_TRUE(test::waitUntil([&] { return controller->isLoaded(); }));
    // A second emission, for instance one before the file was read, would raise the count or fail
    // the dark check in the slot.
    EXPECT_EQ(published, 1);
}

// The inner scope destroys the first controller before the second one opens, so the final state
// can come only from the file.
TEST_F(UiPreferencesControllerTest, ChangesSurviveARestart) {
    {
        auto controller = openLoaded();
        EXPECT_TRUE(test::waitFor(controller->setThemeMode(ThemeMode::light)));
        // This lies inside the range 0.9 to 1.3 and must come back exactly, which rules out
        // rounding on the way to the file.
        EXPECT_TRUE(test::waitFor(controller->setUiScale(1.1666)));
        EXPECT_TRUE(test::waitFor(controller->setHotkey(binding(true, false, true, false, 75, "K"))));
        EXPECT_TRUE(test::waitFor(controller->setOrbPosition(QPointF(12.5, 40))));
        // The live setter changes memory only; the call to persistCustomPanelSize() is what puts
        // 610 by 700 in the file.
        controller->setCustomPanelSizeLive(QSizeF(610, 700));
        EXPECT_TRUE(test::waitFor(controller->persistCustomPanelSize()));
        EXPECT_TRUE(test::waitFor(controller->pinTool("summarize", true)));
        EXPECT_TRUE(test::waitFor(controller->rememberTool("explain")));
    }
    const Json file = fileJson();
    // Compared as text, so the order of the keys and the lack of spaces are part of the stored
    // format.
    EXPECT_EQ(file["qx_hotkey"],
              R"({"control":true,"alt":false,"shift":true,"win":false,"vk":75,"keyName":"K"})");
    EXPECT_EQ(file["qx_themeMode"], "light");

    auto reopened = openLoaded();
    UiPreferences expected = UiPreferences().copyWith({
        .themeMode = ThemeMode::light, .uiScale = 1.1666, .panelWidth = 610, .panelHeight = 700,
        .hotkey = binding(true, false, true, false, 75, "K"), .orbX = 12.5, .orbY = 40,
        .pinnedTools = QStringList{"summarize"}, .recentTools = QStringList{"explain"}});
    EXPECT_EQ(reopened->state(), expected);
}

TEST_F(UiPreferencesControllerTest, ChoosingAPresetClearsTheCustomSizeInMemoryAndInTheStore) {
    writeFileText(R"({"qx_panelWidth": 600, "qx_panelHeight": 700})");
    auto controller = openLoaded();
    ASSERT_EQ(controller->state().customPanelSize(), QSizeF(600, 700));
    EXPECT_TRUE(test::waitFor(controller->setPanelSize(PanelSizePreset::wide)));
    EXPECT_EQ(controller->state().customPanelSize(), std::nullopt);
    // The raw field is checked too, because the record can hold half a size, as
    // HalfACustomSizeIsKeptAsStored shows.
    EXPECT_EQ(controller->state().panelWidth, std::nullopt);
    // Comparing the whole file proves that the width and height keys are removed, not stored as
    // null, and that untouched defaults are not written.
    EXPECT_EQ(fileJson(), Json({{"qx_panelSize", "wide"}}));
}

TEST_F(UiPreferencesControllerTest, LiveResizeWritesNothingUntilPersisted) {
    auto controller = openLoaded();
    controller->setCustomPanelSizeLive(QSizeF(500, 600));
    EXPECT_EQ(controller->state().customPanelSize(), QSizeF(500, 600));
    EXPECT_FALSE(fileJson().contains("qx_panelWidth"));
    EXPECT_TRUE(test::waitFor(controller->persistCustomPanelSize()));
    EXPECT_EQ(fileJson(), Json({{"qx_panelWidth", 500.0}, {"qx_panelHeight", 600.0}}));
}

TEST_F(UiPreferencesControllerTest, PersistingWithoutACustomSizeWritesNothing) {
    auto controller = openLoaded();
    // Having nothing to write counts as success, so callers may persist without first checking for
    // a custom size.
    EXPECT_TRUE(test::waitFor(controller->persistCustomPanelSize()));
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(UiPreferencesControllerTest, ChangesMadeBeforeTheLoadAreKeptAndStored) {
    writeFileText(R"({"qx_themeMode": "light", "qx_uiScale": 1.3, "qx_orbX": 5, "qx_orbY": 6})");
    auto controller = open();
    // If the load were already done, the rest of the test would pass without proving anything
    // about early changes, so it stops here.
    ASSERT_FALSE(controller->isLoaded());
    // The result is kept and awaited later, so that the resize below also happens before the load.
    auto themeSet = controller->setThemeMode(ThemeMode::dark);
    controller->setCustomPanelSizeLive(QSizeF(500, 600));
    EXPECT_EQ(controller->state().themeMode, ThemeMode::dark) << "visible at once";
    EXPECT_TRUE(test::waitFor(std::move(themeSet)));
    ASSERT_TRUE(test::waitUntil([&] { return controller->isLoaded(); }));

    EXPECT_EQ(controller->state().themeMode, ThemeMode::dark);
    EXPECT_EQ(controller->state().customPanelSize(), QSizeF(500, 600));
    EXPECT_EQ(controller->state().uiScale, 1.3) << "fields left alone come from the file";
    // The merge goes field by field: the theme and size set early win, while the scale and orb
    // position come from the file.
    EXPECT_EQ(controller->state().orbX, 5.0);
    EXPECT_EQ(fileJson()["qx_themeMode"], "dark");
}

TEST_F(UiPreferencesControllerTest, AScaleNoPanelCanBeSizedWithIsRefused) {
    auto controller = openLoaded();
    // The setter refuses these outright, unlike the load, which clamps a stored 0 or -1 to 0.9. A
    // refusal leaves both the state and the file as they were.
    for (double bad : {0.0, -1.0, std::nan("")}) {
        EXPECT_FALSE(test::waitFor(controller->setUiScale(bad)));
    }
    EXPECT_EQ(controller->state().uiScale, 1.0);
    EXPECT_FALSE(fileJson().contains("qx_uiScale"));
    // The lower bound itself is accepted, and the earlier refusals do not block a later valid
    // change.
    EXPECT_TRUE(test::waitFor(controller->setUiScale(0.9)));
    EXPECT_EQ(controller->state().uiScale, 0.9);
}

TEST_F(UiPreferencesControllerTest, AScaleOutsideTheSettingsRangeIsClampedInMemoryAndInTheFile) {
    auto controller = openLoaded();
    // Pairs of the value asked for and the value held. A positive value that is too small is
    // raised, so 0.01 gives 0.9 and is not refused as 0 is.
    for (const auto& [asked, held] : {std::pair{1000.0, 1.3}, std::pair{1e308, 1.3},
                                      std::pair{std::numeric_limits<double>::infinity(), 1.3},
                                      std::pair{0.01, 0.9}}) {
        EXPECT_TRUE(test::waitFor(controller->setUiScale(asked)));
        EXPECT_EQ(controller->state().uiScale, held) << asked;
        // The file gets the clamped number, which matters for infinity, since JSON has no way to
        // write it.
        EXPECT_EQ(fileJson()["qx_uiScale"], held) << asked;
    }
}

TEST_F(UiPreferencesControllerTest, AFailedWriteFailsTheSetterButKeepsTheState) {
    QDir().mkpath(path());  // a folder where the file should be: every write fails
    // The load must still finish when the path cannot be read as a file, or this wait would time
    // out.
    auto controller = openLoaded();
    EXPECT_FALSE(test::waitFor(controller->setThemeMode(ThemeMode::dark)));
    // The change is not rolled back: the false result is the only sign here that it was not
    // stored.
    EXPECT_EQ(controller->state().themeMode, ThemeMode::dark);
}

// Shared by the remember and pin suites. Both lists are written front first, the newest tool
// leading.
struct ToolListCase {
    const char* name;
    QStringList before;
    QString id;
    bool pin;  // for pinTool; rememberTool ignores it
    QStringList after;
    friend void PrintTo(const ToolListCase& c, std::ostream* os) { *os << c.name; }
};

// A class of its own, because gtest ties a table to a suite; PinToolTest uses the same case type
// with different rows.
class RememberToolTest : public UiPreferencesControllerTest,
                         public ::testing::WithParamInterface<ToolListCase> {};

TEST_P(RememberToolTest, PutsTheToolFirstWithoutDuplicates) {
    const auto& c = GetParam();
    // The starting list is written straight to the file, so the test does not lean on
    // rememberTool() to set itself up. The explicit array makes the empty case store [] and not
    // null.
    Json file = {{"qx_recentTools", Json::array()}};
    for (const auto& id : c.before) file["qx_recentTools"].push_back(toUtf8(id));
    writeFileText(QByteArray::fromStdString(file.dump()));
    auto controller = openLoaded();
    EXPECT_TRUE(test::waitFor(controller->rememberTool(c.id)));
    EXPECT_EQ(controller->state().recentTools, c.after);
    Json stored = Json::array();
    for (const auto& id : c.after) stored.push_back(toUtf8(id));
    EXPECT_EQ(fileJson()["qx_recentTools"], stored);
}

// The list holds eight. With 1 to 8 stored, a new tool goes in front, 1 to 7 move back and 8 drops
// out; a tool already listed only moves, so the length stays at three.
INSTANTIATE_TEST_SUITE_P(
    Table, RememberToolTest,
    ::testing::Values(
        ToolListCase{"MovesToFront", {"a", "summarize", "b"}, "summarize", true, {"summarize", "a", "b"}},
        ToolListCase{"IntoEmpty", {}, "x", true, {"x"}},
        ToolListCase{"DropsTheEighth",
                     {"1", "2", "3", "4", "5", "6", "7", "8"}, "summarize", true,
                     {"summarize", "1", "2", "3", "4", "5", "6", "7"}}),
    [](const auto& info) { return std::string(info.param.name); });

class PinToolTest : public UiPreferencesControllerTest,
                    public ::testing::WithParamInterface<ToolListCase> {};

TEST_P(PinToolTest, PinsFirstOrUnpins) {
    const auto& c = GetParam();
    auto controller = openLoaded();
    // Each pin goes to the front, so the list is built backwards: for a, b, c the calls pin c,
    // then b, then a.
    for (auto it = c.before.rbegin(); it != c.before.rend(); ++it) {
        ASSERT_TRUE(test::waitFor(controller->pinTool(*it, true)));
    }
    // Stops if the setup went wrong, since the final comparison would then say nothing about the
    // call under test.
    ASSERT_EQ(controller->state().pinnedTools, c.before);
    EXPECT_TRUE(test::waitFor(controller->pinTool(c.id, c.pin)));
    EXPECT_EQ(controller->state().pinnedTools, c.after);
}

// The pinned list holds twelve, against eight for recent tools: pinning "new" onto 1 to 12 drops
// 12. Unpinning an id that is not there still reports success and leaves the list alone.
INSTANTIATE_TEST_SUITE_P(
    Table, PinToolTest,
    ::testing::Values(
        ToolListCase{"Unpin", {"a", "b", "c"}, "b", false, {"a", "c"}},
        ToolListCase{"UnpinMissingChangesNothing", {"a"}, "z", false, {"a"}},
        ToolListCase{"RepinMovesToFront", {"a", "b", "c"}, "c", true, {"c", "a", "b"}},
        ToolListCase{"ThirteenthDropsTheOldest",
                     {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}, "new", true,
                     {"new", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillon
