// Settings through the real assistant window: the shell controller, the real preferences on a file,
// the fake window host and the stand-in backend over loopback. Journeys from the tray and the menu
// into Settings, the shortcut recorder, the races of the connection card, and leaving Settings
// while a shortcut is being recorded.
#include "app/core/config/app_config.h"
#include "app/features/connectivity/connectivity_controller.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_nav_tile.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_status_dot.h"
#include "app/features/floating_ui/widgets/panels/access_code_entry.h"
#include "app/features/floating_ui/widgets/panels/appearance_settings.h"
#include "app/features/floating_ui/widgets/panels/catalog_lab_panel.h"
#include "app/features/floating_ui/widgets/panels/diagnostics_panel.h"
#include "app/features/floating_ui/widgets/panels/panel_size_settings.h"
#include "app/features/floating_ui/widgets/panels/settings_panel.h"
#include "app/features/floating_ui/widgets/panels/shortcut_settings.h"
#include "app/features/floating_ui/widgets/panels/text_size_slider.h"
#include "app/features/floating_ui/widgets/panels/usage_meter_panel.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/shell/hotkey_capture_scope.h"
#include "app/features/floating_ui/widgets/shell/panel_size_menu_button.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "tests/app/features/floating_ui/shell/shell_fixture.h"

#include <QClipboard>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using M = FloatingUiMode;

// Long enough for a newer request to overtake the one held back, and well below the two-second
// request limit set by the fixture.
constexpr auto kSlowReply = 300ms;

// Puts the real window on top of the shell fixture and adds the helpers that the journeys share.
// The members are public because the journey lambdas are written outside the class and reach
// everything through a reference to it.
class SettingsJourneyTest : public ShellTest {
public:
    // Request limits of two seconds: room for replies held back on purpose for a few hundred
    // milliseconds, even under a sanitizer.
    static constexpr double kSettingsTimeScale = 0.25;

    void SetUp() override {
        ShellTest::SetUp();
        setTimeLimitScale(kSettingsTimeScale);
    }

    // The window was built on the container, so it has to go before the base class takes down its
    // own parts.
    void TearDown() override {
        root.reset();
        ShellTest::TearDown();
    }

    // Brings up the whole window and returns once it has reported its region to the host and
    // settled. Every test calls this first; preferences that should be loaded from the file must
    // be stored before it.
    void startRoot() {
        start();
        // Must come before the window is built, so that the widgets find the address of the test
        // server when they read the configuration.
        container->overrideWithValue(appConfigProvider, std::make_shared<AppConfig>(baseUrl(), "quillon-test"));
        root = std::make_unique<FloatingAssistant>(*container);
        // Takes the size that the shell has laid out for, instead of the default size Qt would
        // choose.
        root->resize(shell().state().layout()->windowSize.toSize());
        root->show();
        ASSERT_TRUE(eventually([&] { return !host->regionUpdates().empty(); }));
        settleFrames();
    }

    // Lets queued layout and repaint work finish. It stands before clicks on something that has
    // just appeared and before checks that nothing happened.
    void settleFrames() { processEventsFor(30ms); }
    std::string baseUrl() const { return server->baseUrl().toString().toStdString(); }

    // Null unless the shell is in settings mode, the panel is visible and its content really is
    // the settings panel. Each visit builds a new panel, so ask again after leaving and don't keep
    // the old pointer.
    SettingsPanel* settings() const {
        if (shell().state().mode() != M::settings || !root->panel() || !root->panel()->isVisible()) return nullptr;
        return qobject_cast<SettingsPanel*>(root->panel()->content());
    }
    DiagnosticsPanel* diagnostics() const { return settings() ? settings()->diagnostics() : nullptr; }
    // A const view of the controller for the const helpers. Declaring it hides the base class's
    // function of the same name, which the using declaration below brings back.
    const FloatingShellController& shell() const { return *controller; }
    using ShellTest::shell;

    // Opens Settings and waits for it and for the first check of the backend.
    SettingsPanel* openChecked() {
        // Returns null on a timeout, so callers assert on the result before they use it.
        shell().openSettings();
        if (!eventually([&] { return settings() && checked(); })) return nullptr;
        return settings();
    }
    // True as soon as the status has left "unknown", whether the backend answered or not. The
    // provider is read only after the container says that it holds it.
    bool checked() const {
        return container->has(connectivityControllerProvider) &&
               container->read(connectivityControllerProvider).state().status() != ConnectionStatus::unknown;
    }
    QString statusText() const { return diagnostics()->statusLabel()->text(); }
    bool shown(QWidget* widget) const { return widget->isVisibleTo(settings()); }

    // Reads the store and not the preferences in memory, so a value found here has really been
    // written. Absent when the key isn't there.
    std::optional<Json> stored(const char* key) const { return store->getJson(key); }
    std::size_t logged(const char* path) const { return requestsTo(path).size(); }
    // Every logged request to `path` has had its whole reply written.
    bool allAnswered(const char* path) const {
        const auto entries = requestsTo(path);
        // An empty log also gives true, so callers combine this with a count of the requests they
        // expect.
        return std::all_of(entries.begin(), entries.end(),
                           [](const backend::LoggedRequest& e) { return e.end == backend::ExchangeEnd::completed; });
    }

    static void tap(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    template <typename T>
    T* named(const char* name) const {
        return settings()->findChild<T*>(QString::fromUtf8(name));
    }

    std::unique_ptr<FloatingAssistant> root;
};

// --- Journeys into Settings and through its choices ---

struct Journey {
    // Becomes the name of the test, so it must be unique and made of letters and digits.
    const char* name;
    // Runs on a started window. An ASSERT inside leaves only the lambda, which is enough here
    // because the test body does nothing after it.
    std::function<void(SettingsJourneyTest&)> run;
};

void PrintTo(const Journey& c, std::ostream* os) { *os << c.name; }

class SettingsJourneys : public SettingsJourneyTest, public testing::WithParamInterface<Journey> {};

// Builds the list of journeys. Each one gets a fixture, a store and a window of its own, so none
// depends on what another has changed.
std::vector<Journey> journeys() {
    using T = SettingsJourneyTest;
    return {
        {"TheTrayOpensSettingsWithItsHeaderAndTheConnectionCard",
         [](T& t) {
             // The fake host raises the action as the tray would, so the path through the shell is
             // covered as well as the panel.
             t.host->emitTrayAction(QStringLiteral("settings"));
             ASSERT_TRUE(t.eventually([&] { return t.settings() != nullptr; }));
             const OverlayHeader::Fields& header = t.settings()->header()->fields();
             EXPECT_EQ(header.title, QStringLiteral("Settings"));
             EXPECT_EQ(header.subtitle, QStringLiteral("Appearance, workspace size, shortcut, and connection."));
             // The address comes from the configuration that startRoot() put in place, so this
             // also shows that the override reached the card.
             EXPECT_EQ(t.diagnostics()->addressHint()->fields().text,
                       QStringLiteral("API  ") + QString::fromStdString(t.baseUrl()));
             EXPECT_FALSE(t.diagnostics()->addressHint()->fields().isError);
             EXPECT_EQ(t.diagnostics()->echoField()->toPlainText(), QStringLiteral("Hello from Quillon AI"));
             EXPECT_EQ(t.settings()->shortcut()->shortcutText()->text(), QStringLiteral("Ctrl+Alt+R"));
             // Back leads to the menu.
             t.settings()->header()->backButton()->click();
             EXPECT_TRUE(t.eventually([&] { return t.shell().state().mode() == M::expanded; }));
         }},

        {"TheStatusLineChecksFirstThenShowsTheAnswer",
         [](T& t) {
             // The panel is made in the same step as the mode; the first check only queued.
             t.shell().openSettings();
             // Checked without any wait. Letting the event loop run here could bring in the first
             // answer, and the "Checking" state would be missed.
             ASSERT_NE(t.settings(), nullptr);
             EXPECT_EQ(t.statusText(), QStringLiteral("Checking backend\u2026"));
             EXPECT_EQ(t.diagnostics()->statusDot()->fields().color, Theme::current().colors().outline);
             EXPECT_FALSE(t.shown(t.diagnostics()->errorHint()));
             ASSERT_TRUE(t.eventually([&] { return t.statusText() == QStringLiteral("Connected"); }));
             EXPECT_EQ(t.diagnostics()->statusDot()->fields().color, QColor::fromRgba(0xFF3D9A6A));
         }},

        {"RefreshGoesDownAndUpAndBothHintsShowEchoFirst",
         [](T& t) {
             ASSERT_TRUE(t.openChecked());
             DiagnosticsPanel* d = t.diagnostics();
             // An echo is shown first, so that the failed check later has something it could
             // wrongly remove.
             d->echoField()->setPlainText(QStringLiteral("ping"));
             d->sendButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.shown(d->echoHint()); }));

             // The rule has no limit on how often it applies, so the health check keeps failing
             // until the rule is removed by this id.
             const quint64 down = t.server->script(backend::ScriptRule::on("GET", "/health")
                                                       .answer(backend::Response::error(503, "down", "Health is down.")));
             d->refreshButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.statusText() == QStringLiteral("Backend unreachable"); }));
             EXPECT_EQ(d->statusDot()->fields().color, Theme::current().colors().error);
             EXPECT_EQ(d->errorHint()->fields().text, QStringLiteral("Health is down."));
             EXPECT_TRUE(d->errorHint()->fields().isError);
             ASSERT_TRUE(t.shown(d->echoHint())) << "a failed check keeps the last echo";
             EXPECT_EQ(d->echoHint()->fields().text, QStringLiteral("Server echo: ping"));
             // Compares positions, not just visibility: the echo hint sits above the error hint.
             EXPECT_LT(d->echoHint()->y(), d->errorHint()->y());

             // With the rule gone, the server gives its normal answer again and the next refresh
             // must clear the error but not the echo.
             t.server->scripts().remove(down);
             d->refreshButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.statusText() == QStringLiteral("Connected"); }));
             EXPECT_FALSE(t.shown(d->errorHint()));
             EXPECT_TRUE(t.shown(d->echoHint()));
         }},

        {"EchoSendsTrimmedTextShowsTheAnswerOrTheFailureAndNothingForBlank",
         [](T& t) {
             ASSERT_TRUE(t.openChecked());
             DiagnosticsPanel* d = t.diagnostics();
             // Spaces on both sides and a line break: the request must carry "hello there", and so
             // must the answer.
             d->echoField()->setPlainText(QStringLiteral("  hello there \n"));
             d->sendButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.shown(d->echoHint()); }));
             EXPECT_EQ(d->echoHint()->fields().text, QStringLiteral("Server echo: hello there"));
             EXPECT_FALSE(d->echoHint()->fields().isError);
             const auto sent = t.requestsTo("/api/v1/echo");
             ASSERT_EQ(sent.size(), 1u);
             EXPECT_EQ(sent.front().request.jsonObject().value("message", ""), "hello there");

             // From here on the same text fails, so the hint that was shown has to give way to the
             // error.
             t.server->script(backend::ScriptRule::on("POST", "/api/v1/echo")
                                  .answer(backend::Response::error(500, "echo_failed", "Echo is broken.")));
             d->sendButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.shown(d->errorHint()); }));
             EXPECT_EQ(d->errorHint()->fields().text, QStringLiteral("Echo is broken."));
             EXPECT_FALSE(t.shown(d->echoHint())) << "a failed echo removes the earlier answer";
             // A failing echo says nothing about the connection itself, so the status line stays
             // as it was.
             EXPECT_EQ(t.statusText(), QStringLiteral("Connected"));

             d->echoField()->setPlainText(QStringLiteral(" \n\t "));
             d->sendButton()->click();
             processEventsFor(50ms);
             // The two requests are the one that succeeded and the one that failed; the blank text
             // adds no third.
             EXPECT_EQ(t.logged("/api/v1/echo"), 2u) << "a blank echo sends nothing";
         }},

        {"AConnectivityChangeKeepsTheEchoTextCursorAndFocusAndANewPanelStartsAfresh",
         [](T& t) {
             ASSERT_TRUE(t.openChecked());
             // The pointer is kept on purpose: the same widget must still be there after the
             // refresh, which a rebuilt card would not satisfy.
             QPlainTextEdit* field = t.diagnostics()->echoField();
             field->setPlainText(QStringLiteral("typed by me"));
             field->setFocus();
             QTextCursor cursor = field->textCursor();
             // Five puts the cursor right after "typed", away from both ends, so a reset cursor
             // can't match by chance.
             cursor.setPosition(5);
             field->setTextCursor(cursor);
             // The status reads "Connected" before and after this refresh and can't show that it
             // has ended. The test therefore waits for a further request to be logged and
             // answered.
             const std::size_t checks = t.logged("/api/v1/apps");
             t.diagnostics()->refreshButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.logged("/api/v1/apps") > checks && t.allAnswered("/api/v1/apps"); }));
             t.settleFrames();
             EXPECT_EQ(t.diagnostics()->echoField(), field);
             EXPECT_EQ(field->toPlainText(), QStringLiteral("typed by me"));
             EXPECT_EQ(field->textCursor().position(), 5);
             EXPECT_TRUE(field->hasFocus());

             t.settings()->header()->backButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.shell().state().mode() == M::expanded; }));
             // A second visit makes a new panel, and the text typed in the first one is not
             // carried over.
             t.shell().openSettings();
             ASSERT_TRUE(t.eventually([&] { return t.settings() != nullptr; }));
             EXPECT_EQ(t.diagnostics()->echoField()->toPlainText(), QStringLiteral("Hello from Quillon AI"));
         }},

        {"SwitchedOnFeaturesShowTheirTilesAfterACheckAndEachTileOpensItsMode",
         [](T& t) {
             // Set before Settings opens, so that the very first check already reports both
             // features.
             t.server->settings().catalogLab.enabled = true;
             t.server->settings().usageMeter.enabled = true;
             t.shell().openSettings();
             ASSERT_NE(t.settings(), nullptr);
             // Still before any answer has arrived: a tile must not flash up while the state of
             // its feature is unknown.
             EXPECT_FALSE(t.shown(t.settings()->catalogLabTile())) << "no status known is off";
             EXPECT_FALSE(t.shown(t.settings()->usageMeterTile()));
             ASSERT_TRUE(t.eventually([&] { return t.shown(t.settings()->catalogLabTile()); }));
             EXPECT_TRUE(t.shown(t.settings()->usageMeterTile()));
             EXPECT_EQ(t.settings()->catalogLabTile()->objectName(), QStringLiteral("open-catalog-lab"));
             EXPECT_EQ(t.settings()->usageMeterTile()->fields().title, QStringLiteral("Usage meter"));

             // Switched off at the backend: gone after the next refresh.
             t.server->settings().usageMeter.enabled = false;
             t.diagnostics()->refreshButton()->click();
             ASSERT_TRUE(t.eventually([&] { return !t.shown(t.settings()->usageMeterTile()); }));
             EXPECT_TRUE(t.shown(t.settings()->catalogLabTile()));

             // The tile has only just become visible; the layout has to place it before a click at
             // its middle can hit it.
             t.settleFrames();
             t.tap(t.settings()->catalogLabTile()->card());
             ASSERT_TRUE(t.eventually([&] { return t.shell().state().mode() == M::catalogLab; }));

             t.server->settings().usageMeter.enabled = true;
             t.shell().openSettings();
             ASSERT_TRUE(t.eventually([&] { return t.settings() != nullptr; }));
             // The last check saw the meter switched off, so a new one is needed before its tile
             // can appear.
             t.diagnostics()->refreshButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.shown(t.settings()->usageMeterTile()); }));
             t.settleFrames();
             t.tap(t.settings()->usageMeterTile()->card());
             EXPECT_TRUE(t.eventually([&] { return t.shell().state().mode() == M::usageMeter; }));
         }},

        {"ThemeSizeAndScaleChoicesAreStoredAndMoveTheWindow",
         [](T& t) {
             ASSERT_TRUE(t.openChecked());
             AppearanceSettings* appearance = t.settings()->appearance();
             // The theme chips are addressed by position: the first is the system setting, and the
             // third is the dark theme.
             Chip* dark = appearance->themeChips()[2];
             EXPECT_TRUE(appearance->themeChips()[0]->fields().selected) << "system by default";
             t.tap(dark);
             ASSERT_TRUE(t.eventually([&] { return t.stored("qx_themeMode") == Json("dark"); }));
             EXPECT_TRUE(dark->fields().selected);
             EXPECT_FALSE(appearance->themeChips()[0]->fields().selected);

             // The number of moves so far. Waiting for it to grow separates the move caused by the
             // choice from the ones made while the window was opening.
             std::size_t moves = t.host->moves().size();
             Chip* wide = appearance->panelSize()->chips()[2];
             t.tap(wide);
             // A size choice has two effects, a stored value and a moved window; both are awaited
             // because they need not come in the same step.
             ASSERT_TRUE(t.eventually([&] {
                 return t.stored("qx_panelSize") == Json("wide") && t.host->moves().size() > moves;
             }));
             EXPECT_TRUE(wide->fields().selected);
             EXPECT_EQ(appearance->panelSize()->note()->fields().text, QStringLiteral("Wider reading and editing"));

             moves = t.host->moves().size();
             // Taken after the wide preset has been applied, so the growth checked below comes
             // from the text scale alone.
             const QSizeF before = t.host->moves().back().size;
             QSlider* slider = appearance->textSize()->slider();
             slider->setFocus();
             // The arrow key must land on a stop and not on the next of the slider's fine
             // positions.
             QTest::keyClick(slider, Qt::Key_Right);
             // The second stop, one third of the way from 0.9 to 1.3: 0.9 + 0.4 / 3 = 1.0333...,
             // which the label shows as 1.03.
             const double stop = 0.9 + 0.4 / 3;
             ASSERT_TRUE(t.eventually([&] {
                 const auto scale = t.stored("qx_uiScale");
                 // Compared with a small tolerance because the value is a computed fraction that
                 // has passed through the stored JSON.
                 return scale && std::abs(scale->get<double>() - stop) < 1e-9 && t.host->moves().size() > moves;
             }));
             EXPECT_NEAR(t.preferences().state().uiScale, stop, 1e-9);
             EXPECT_GT(t.host->moves().back().size.width(), before.width()) << "the window grows with the scale";
             EXPECT_EQ(appearance->textSize()->valueLabel()->text(), QStringLiteral("1.03\u00D7"));
             EXPECT_EQ(slider->value(), TextSizeSlider::stopPosition(1));
         }},

        {"ACustomSizeSelectsNoChipAndMarksNoMenuEntryUntilAPresetIsChosen",
         [](T& t) {
             ASSERT_TRUE(t.openChecked());
             // Sets the size in the preferences and writes it in a second step, so that both the
             // state and the store have a custom size to give up later.
             t.preferences().setCustomPanelSizeLive(QSizeF(600, 700));
             settle(t.preferences().persistCustomPanelSize());
             PanelSizeSettings* sizes = t.settings()->appearance()->panelSize();
             EXPECT_EQ(sizes->note()->fields().text, QStringLiteral("Custom size. Choose a preset to reset."));
             for (Chip* chip : sizes->chips()) EXPECT_FALSE(chip->fields().selected) << text(chip->fields().label);
             auto* sizeButton = t.root->findChild<PanelSizeMenuButton*>();
             ASSERT_NE(sizeButton, nullptr);
             EXPECT_TRUE(sizeButton->showsCustomSize());
             // 0x2713 is the check mark that the menu puts behind the current preset. With a
             // custom size no entry may carry it.
             for (QAction* entry : sizeButton->menu()->entries()) {
                 EXPECT_FALSE(entry->text().contains(QChar(0x2713))) << text(entry->text());
             }

             // Looked up by object name, since the visible text changes once the entry gets its
             // check mark.
             QAction* large = nullptr;
             for (QAction* entry : sizeButton->menu()->entries()) {
                 if (entry->objectName() == QStringLiteral("large")) large = entry;
             }
             ASSERT_NE(large, nullptr);
             large->trigger();
             // Choosing a preset must drop the custom size; otherwise the chips and the menu would
             // go on showing none selected.
             ASSERT_TRUE(t.eventually([&] { return !t.preferences().state().customPanelSize(); }));
             EXPECT_TRUE(sizes->chips()[3]->fields().selected);
             EXPECT_EQ(sizes->note()->fields().text, QStringLiteral("Large workspace for long documents"));
             QStringList labels;
             for (QAction* entry : sizeButton->menu()->entries()) labels << entry->text();
             EXPECT_EQ(labels, (QStringList{"Compact", "Comfortable", "Wide", QStringLiteral("Large  \u2713")}));
             // Both numbers leave the store, so the custom size can't return on the next start.
             ASSERT_TRUE(t.eventually([&] { return !t.stored("qx_panelWidth") && !t.stored("qx_panelHeight"); }));
             EXPECT_EQ(t.stored("qx_panelSize"), Json("large"));
         }},
    };
}

// Starts the window and hands the fixture to the journey, which does all the checking.
TEST_P(SettingsJourneys, Journey) {
    startRoot();
    GetParam().run(*this);
}

// Uses the journey's own name as the suffix in place of a running number, so a failure can be
// found in the list above.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsJourneys, testing::ValuesIn(journeys()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The shortcut recorder ---

struct Press {
    // One key press together with the modifiers held at that moment, as Qt would report them.
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// A sequence of presses and how it must end. The display text is what the user sees as the
// finished shortcut; without one, the recorder must still be listening after the last press.
struct RecorderCase {
    const char* name;
    std::vector<Press> presses;
    // The shortcut the presses end on, or absent when recording goes on.
    std::optional<const char*> display;
    // Makes the fake host turn down the registration. The shortcut is recorded and stored all the
    // same, and only the error hint differs.
    bool hostRefuses = false;
};

void PrintTo(const RecorderCase& c, std::ostream* os) { *os << c.name; }

class RecorderTest : public SettingsJourneyTest, public testing::WithParamInterface<RecorderCase> {};

// Records through the echo field, then follows the shortcut to each place it must reach: the
// preferences, the store, the host and the label.
TEST_P(RecorderTest, KeyPressesInSettingsGiveThisShortcut) {
    const RecorderCase& c = GetParam();
    startRoot();
    ASSERT_NE(openChecked(), nullptr);
    // Set only after Settings is open, so the answer applies to the registration that the
    // recording leads to.
    host->setRegisterHotkeyResult(!c.hostRefuses);
    ShortcutSettings* shortcut = settings()->shortcut();
    const int focusBefore = host->focusCount();
    shortcut->changeButton()->click();
    ASSERT_TRUE(eventually([&] { return shell().state().hotkeyCapture(); }));
    EXPECT_EQ(shortcut->shortcutText()->text(), QStringLiteral("Press a shortcut\u2026"));
    EXPECT_GT(host->focusCount(), focusBefore) << "the window takes the keyboard";
    settleFrames();

    // Counted once recording is under way, so whatever starting it has asked of the host isn't
    // taken for an effect of the key presses.
    const std::size_t registrations = host->hotkeyRequests().size();
    const int restores = host->restoreCount();
    // Typed into the echo field, which has the focus: the recorder sees keys of any field.
    QPlainTextEdit* field = diagnostics()->echoField();
    field->setFocus();
    // The presses must leave this text untouched. A shortcut such as a bare Q would otherwise also
    // be typed into the field.
    const QString textBefore = field->toPlainText();
    for (const Press& press : c.presses) QTest::keyClick(field, press.key, press.modifiers);

    // Nothing may have been registered or stored and the prompt must still be showing. The checks
    // below are for finished recordings, so the case returns here.
    if (!c.display) {
        settleFrames();
        EXPECT_TRUE(shell().state().hotkeyCapture()) << "recording goes on";
        EXPECT_EQ(host->hotkeyRequests().size(), registrations);
        EXPECT_FALSE(stored("qx_hotkey"));
        EXPECT_EQ(shortcut->shortcutText()->text(), QStringLiteral("Press a shortcut\u2026"));
        return;
    }
    const QString display = QString::fromUtf8(*c.display);
    // Waits for the end of the capture and also for the host to restore the window, which gives up
    // the keyboard it took for the recording.
    ASSERT_TRUE(eventually([&] { return !shell().state().hotkeyCapture() && host->restoreCount() > restores; }));
    EXPECT_EQ(field->toPlainText(), textBefore) << "the chord is taken, not typed";
    EXPECT_EQ(preferences().state().hotkey.display(), display);
    ASSERT_TRUE(eventually([&] { return stored("qx_hotkey").has_value(); }));
    // The binding is stored as a string that itself holds JSON, which is why it is parsed a second
    // time.
    const HotkeyBinding storedBinding = HotkeyBinding::fromJson(parseJson(stored("qx_hotkey")->get<std::string>()));
    EXPECT_EQ(storedBinding, preferences().state().hotkey);
    // Exactly one new registration: the presses of modifiers on the way to the chord must not
    // register anything.
    ASSERT_EQ(host->hotkeyRequests().size(), registrations + 1);
    const auto& request = host->hotkeyRequests().back();
    // The host has to be asked for the same key and modifiers that were stored, field by field.
    EXPECT_EQ(request.vk, storedBinding.vk);
    EXPECT_EQ(request.control, storedBinding.control);
    EXPECT_EQ(request.alt, storedBinding.alt);
    EXPECT_EQ(request.shift, storedBinding.shift);
    EXPECT_EQ(request.win, storedBinding.win);
    settleFrames();
    EXPECT_EQ(shortcut->shortcutText()->text(), display);
    EXPECT_FALSE(root->hotkeyCaptureScope()->isActive());
    // A refusal is reported but not undone; the checks above have already found the new shortcut
    // in the preferences and the store.
    if (c.hostRefuses) {
        ASSERT_TRUE(shortcut->errorHint()->isVisibleTo(shortcut));
        EXPECT_EQ(shortcut->errorHint()->fields().text,
                  QStringLiteral("Could not register ") + display + QStringLiteral(". Another app may own it."));
        EXPECT_TRUE(shortcut->errorHint()->fields().isError);
    } else {
        EXPECT_FALSE(shortcut->errorHint()->isVisibleTo(shortcut));
    }
}

const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// The finished cases include chords, function keys, a digit and a bare letter. Modifiers alone, a
// keypad digit, Escape and a comma leave the recorder waiting. In the case with three presses,
// Ctrl and then Shift pass without effect, and only K ends the recording as Ctrl+Shift+K.
INSTANTIATE_TEST_SUITE_P(
    Settings, RecorderTest,
    testing::Values(
        RecorderCase{"CtrlShiftK", {{Qt::Key_K, kCtrlShift}}, "Ctrl+Shift+K"},
        RecorderCase{"ModifiersFirstThenTheChord",
                     {{Qt::Key_Control, Qt::ControlModifier}, {Qt::Key_Shift, kCtrlShift}, {Qt::Key_K, kCtrlShift}},
                     "Ctrl+Shift+K"},
        RecorderCase{"ABareLetterHasNoModifier", {{Qt::Key_Q}}, "Q"},
        RecorderCase{"AltF4", {{Qt::Key_F4, Qt::AltModifier}}, "Alt+F4"},
        RecorderCase{"ShiftWinF9", {{Qt::Key_F9, Qt::ShiftModifier | Qt::MetaModifier}}, "Shift+Win+F9"},
        RecorderCase{"ADigitOfTheMainRow", {{Qt::Key_7, Qt::ControlModifier}}, "Ctrl+7"},
        RecorderCase{"ModifiersAloneRecordNothing", {{Qt::Key_Control, Qt::ControlModifier}, {Qt::Key_Alt, Qt::AltModifier}},
                     std::nullopt},
        RecorderCase{"AKeypadDigitRecordsNothing", {{Qt::Key_5, Qt::KeypadModifier}}, std::nullopt},
        RecorderCase{"EscapeDoesNotCancel", {{Qt::Key_Escape}}, std::nullopt},
        RecorderCase{"PunctuationRecordsNothing", {{Qt::Key_Comma, Qt::ControlModifier}}, std::nullopt},
        RecorderCase{"AShortcutTheHostRefusesIsStoredAndSaysWhy", {{Qt::Key_K, kCtrlShift}}, "Ctrl+Shift+K", true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Leaving Settings ends the recording ---

struct LeaveCase {
    const char* name;
    // Leaves Settings in one particular way while the recorder is still listening.
    std::function<void(SettingsJourneyTest&, SettingsPanel&)> leave;
    // The mode the shell must be in afterwards.
    M mode;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeavingWhileRecordingTest : public SettingsJourneyTest, public testing::WithParamInterface<LeaveCase> {};

// Whichever way Settings is left, the capture must end with it and the next letter must be an
// ordinary letter again.
TEST_P(LeavingWhileRecordingTest, EndsTheRecordingSoALetterTypedLaterIsNoShortcut) {
    const LeaveCase& c = GetParam();
    startRoot();
    SettingsPanel* panel = openChecked();
    ASSERT_NE(panel, nullptr);
    panel->shortcut()->changeButton()->click();
    ASSERT_TRUE(eventually([&] { return shell().state().hotkeyCapture(); }));
    settleFrames();
    // Taken before leaving, so that a later restore can be put down to the leaving itself.
    const int restores = host->restoreCount();
    const std::size_t registrations = host->hotkeyRequests().size();

    c.leave(*this, *panel);
    ASSERT_TRUE(eventually([&] { return shell().state().mode() == c.mode; }));
    // Checked without a further wait: the capture may not outlast the mode it belongs to.
    EXPECT_FALSE(shell().state().hotkeyCapture());
    EXPECT_TRUE(eventually([&] { return host->restoreCount() > restores; })) << "non-activating again";
    settleFrames();
    EXPECT_FALSE(root->hotkeyCaptureScope()->isActive());

    // The "p" of a prompt typed wherever the window now shows.
    QWidget* target = root->panel()->isVisible() && root->panel()->content() ? root->panel()->content() : root.get();
    // A bare letter counts as a full shortcut for the recorder, so one that was still listening
    // would register and store "P" here.
    QTest::keyClick(target, Qt::Key_P);
    settleFrames();
    EXPECT_EQ(host->hotkeyRequests().size(), registrations);
    // Still the default in memory, and the store has no entry, so neither half of a recording took
    // place.
    EXPECT_EQ(preferences().state().hotkey, HotkeyBinding::defaultBinding());
    EXPECT_FALSE(stored("qx_hotkey"));
}

// The ways out are the back button, the shortcut itself, the palette and the tray. Pressing the
// current shortcut opens the menu as usual and isn't taken as the new one.
INSTANTIATE_TEST_SUITE_P(
    Settings, LeavingWhileRecordingTest,
    testing::Values(
        LeaveCase{"Back", [](SettingsJourneyTest&, SettingsPanel& panel) { panel.header()->backButton()->click(); },
                  M::expanded},
        LeaveCase{"TheCurrentShortcutOpensTheMenu",
                  [](SettingsJourneyTest& t, SettingsPanel&) {
                      t.host->emitHotkey();
                  },
                  M::expanded},
        LeaveCase{"ThePalette",
                  [](SettingsJourneyTest& t, SettingsPanel&) {
                      t.shell().openPalette();
                  },
                  M::commandPalette},
        LeaveCase{"TheTrayHidesTheWindow",
                  [](SettingsJourneyTest& t, SettingsPanel&) {
                      t.host->emitTrayAction(QStringLiteral("hide"));
                  },
                  M::collapsed}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Overlapping calls of the connection card ---

TEST_F(SettingsJourneyTest, ASlowOlderEchoNeverReplacesTheNewerAnswer) {
    // Sends A and then B, where only the answer to A is held back. B must show first and must
    // still be there after the answer to A has come in.
    startRoot();
    ASSERT_NE(openChecked(), nullptr);
    DiagnosticsPanel* d = diagnostics();
    // Limited to one request, so the delay hits A while B is answered at once.
    server->script(backend::ScriptRule::on("POST", "/api/v1/echo").forNext(1).deliver(backend::Delivery().withHeadDelay(kSlowReply)));
    d->echoField()->setPlainText(QStringLiteral("A"));
    d->sendButton()->click();
    // Waits until the server has seen A. If B were sent earlier, it could reach the server first
    // and be the one that is delayed.
    ASSERT_TRUE(eventually([&] { return logged("/api/v1/echo") == 1; }));
    EXPECT_TRUE(d->sendButton()->isEnabled()) << "the button stays enabled";
    d->echoField()->setPlainText(QStringLiteral("B"));
    d->sendButton()->click();
    ASSERT_TRUE(eventually([&] { return d->echoHint()->fields().text == QStringLiteral("Server echo: B"); }));

    // By now the late answer to A has been written in full, so the check below doesn't merely pass
    // because it is still on its way.
    ASSERT_TRUE(eventually([&] { return logged("/api/v1/echo") == 2 && allAnswered("/api/v1/echo"); }));
    // Leaves the client time to receive that answer and, if it were wrong, to show it.
    processEventsFor(100ms);
    EXPECT_EQ(d->echoHint()->fields().text, QStringLiteral("Server echo: B"));
    EXPECT_FALSE(d->errorHint()->isVisibleTo(d));
}

// The same race for the connection check: the older one fails late, after the newer one has
// succeeded.
TEST_F(SettingsJourneyTest, ASlowFailedOlderRefreshNeverTurnsANewerConnectedOffline) {
    startRoot();
    ASSERT_NE(openChecked(), nullptr);
    DiagnosticsPanel* d = diagnostics();
    ASSERT_EQ(statusText(), QStringLiteral("Connected"));
    // Only the next health request fails, and it does so after the delay; the one from the second
    // click gets the normal answer.
    server->script(backend::ScriptRule::on("GET", "/health")
                       .forNext(1)
                       .answer(backend::Response::error(503, "down", "Health is down."))
                       .deliver(backend::Delivery().withHeadDelay(kSlowReply)));
    // Counts from before the clicks, because opening Settings has already made a check of its own.
    const std::size_t health = logged("/health");
    const std::size_t apps = logged("/api/v1/apps");
    d->refreshButton()->click();
    // Makes sure that the older check is the one that takes the failing answer before the newer
    // one starts.
    ASSERT_TRUE(eventually([&] { return logged("/health") == health + 1; }));
    EXPECT_TRUE(d->refreshButton()->isEnabled());
    d->refreshButton()->click();
    // The newer check went all the way through while the older one still waits.
    ASSERT_TRUE(eventually([&] { return logged("/api/v1/apps") == apps + 1 && allAnswered("/api/v1/apps"); }));
    // The failure has now been sent, so the checks below see the state after both have ended.
    ASSERT_TRUE(eventually([&] { return allAnswered("/health"); }));
    processEventsFor(100ms);
    EXPECT_EQ(statusText(), QStringLiteral("Connected"));
    EXPECT_FALSE(d->errorHint()->isVisibleTo(d));
}

// --- A stored scale the slider does not offer ---

struct StoredScaleCase {
    const char* name;
    // The number put into the preferences file before the window starts.
    double stored;
    // The slider's own integer value, not the scale.
    int position;
    // The label shows the scale the slider stands for, with two decimals.
    const char* label;
};

void PrintTo(const StoredScaleCase& c, std::ostream* os) { *os << c.name; }

class StoredScaleTest : public SettingsJourneyTest, public testing::WithParamInterface<StoredScaleCase> {};

// A stored 1.0 lies a quarter of the way between 0.9 and 1.3, between two stops, and the slider
// must show it there without snapping. A stored 2.0 is shown as 1.30 at the far end. In both cases
// the file must keep its number.
TEST_P(StoredScaleTest, OpeningSettingsShowsItAndWritesNothing) {
    const StoredScaleCase& c = GetParam();
    // Has to come before startRoot(), since the preferences are read from the file when the
    // application starts.
    storePreferences("{\"qx_uiScale\": " + number(c.stored) + "}");
    startRoot();
    ASSERT_NE(openChecked(), nullptr);
    TextSizeSlider* slider = settings()->appearance()->textSize();
    EXPECT_EQ(slider->slider()->value(), c.position);
    EXPECT_EQ(slider->valueLabel()->text(), QString::fromUtf8(c.label));
    // A write caused by merely setting up the slider would happen within this time.
    processEventsFor(50ms);
    EXPECT_EQ(stored("qx_uiScale"), Json(c.stored)) << "nothing written until the user moves it";
}

// The preferences hold a scale from outside the range to its nearer end when they load it; the
// file keeps what it had.
INSTANTIATE_TEST_SUITE_P(Settings, StoredScaleTest,
                         testing::Values(StoredScaleCase{"OneBetweenTwoStops", 1.0, 100, "1.00\u00D7"},
                                         StoredScaleCase{"TwoPastTheEnd", 2.0, TextSizeSlider::kPositions, "1.30\u00D7"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The usage meter and the catalog lab, opened from their tiles ---

class OwnerPanelJourneyTest : public SettingsJourneyTest {
public:
    // Opens Settings, waits for the tile (shown once the backend says the feature is on) and taps
    // it; the panel then shows in its own mode.
    template <typename Panel>
    Panel* openFromTile(OverlayNavTile* (SettingsPanel::*tile)() const, M mode) {
        // Works for both tiles through a pointer to the member function that returns the tile.
        // Gives null when the tile never appears or its panel never opens, so callers assert on
        // the result.
        shell().openSettings();
        // Asks for the settings panel anew on each try, as it may not exist yet at the first.
        if (!eventually([&] { return settings() && shown((settings()->*tile)()); })) return nullptr;
        settleFrames();
        tap((settings()->*tile)()->card());
        Panel* panel = nullptr;
        // The outcome of the wait isn't needed separately: after a timeout the pointer is still
        // null.
        eventually([&] {
            if (shell().state().mode() == mode && root->panel() && root->panel()->isVisible()) {
                panel = qobject_cast<Panel*>(root->panel()->content());
            }
            return panel != nullptr;
        });
        return panel;
    }
    UsageMeterPanel* openMeter() {
        return openFromTile<UsageMeterPanel>(&SettingsPanel::usageMeterTile, M::usageMeter);
    }
    CatalogLabPanel* openLab() { return openFromTile<CatalogLabPanel>(&SettingsPanel::catalogLabTile, M::catalogLab); }
    // Measured against the widget's own window, because the settings panel that shown() measures
    // against is closed while these panels are open.
    static bool visible(QWidget* widget) { return widget->isVisibleTo(widget->window()); }
    // Types `text` into the code field over what it held, then sends it with Return.
    static void enterCode(QLineEdit* field, const QString& text) {
        // Clears first, because a rejected code may still be in the field and the new one would be
        // added to it.
        field->clear();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // One value for each logged request whose path starts with the prefix, in the order they
    // arrived. A request without the header contributes an empty value, so the length of the list
    // also tells how many requests there were.
    std::vector<QByteArray> headersSent(const QString& prefix, const char* header) const {
        std::vector<QByteArray> out;
        for (const auto& entry : server->log().entries()) {
            if (entry.request.path.startsWith(prefix)) out.push_back(entry.request.headers.value(header));
        }
        return out;
    }
    // Answers every report request with `report`, whatever code it carries; the script's id.
    quint64 answerReport(const Json& report) {
        // The rule answers before any code is looked at. The id lets a journey remove it again
        // when it wants a different answer.
        return server->script(
            backend::ScriptRule::on("GET", "/api/v1/usage-meter").answer(backend::Response::json(report)));
    }
};

// Small enough to check by eye: the totals must appear as "5 runs · 2100 tokens", the one install
// gives one card, and the one recent entry is enough for the recent group to be shown. Lists are
// written as Json::array because a plain list of key and value pairs would become an object.
const Json kJourneyReport = {
    {"total_runs", 5},
    {"total_tokens", 2100},
    {"installs", Json::array({{{"install_id", "lab-laptop"},
                               {"runs", 5},
                               {"total_tokens", 2100},
                               {"tools", Json::array({{{"tool_id", "qx_academic_polish"},
                                                       {"action", "polish"},
                                                       {"runs", 5},
                                                       {"total_tokens", 2100}}})}}})},
    {"recent", Json::array({{{"install_id", "lab-laptop"},
                             {"tool_id", "qx_academic_polish"},
                             {"action", "polish"},
                             {"total_tokens", 420}}})}};

// A journey on the fixture with the tile helpers. The usage meter and the catalog lab share this
// type but have separate lists.
struct OwnerJourney {
    const char* name;
    std::function<void(OwnerPanelJourneyTest&)> run;
};

void PrintTo(const OwnerJourney& c, std::ostream* os) { *os << c.name; }

class UsageMeterJourneys : public OwnerPanelJourneyTest, public testing::WithParamInterface<OwnerJourney> {};

std::vector<OwnerJourney> usageMeterJourneys() {
    using T = OwnerPanelJourneyTest;
    // Captured by value in the lambdas, which are run long after this function has returned.
    const QString meter = QStringLiteral("/api/v1/usage-meter");
    return {
        {"WithoutACodeTheReportShowsAndRefreshAsksAgainThenBackLeadsToSettings",
         [meter](T& t) {
             // No code is set here, so the panel must go straight to the report without showing
             // its gate.
             t.server->settings().usageMeter.enabled = true;
             t.answerReport(kJourneyReport);
             UsageMeterPanel* panel = t.openMeter();
             ASSERT_NE(panel, nullptr);
             // Waits for the end of loading as well as for the report, so that the refresh below
             // is pressed on an idle panel.
             ASSERT_TRUE(t.eventually([&] { return panel->report().has_value() && !panel->loading(); }));
             EXPECT_FALSE(T::visible(panel->gate()));
             EXPECT_EQ(panel->totalsLine()->text(), QStringLiteral("5 runs \u00B7 2100 tokens"));
             ASSERT_EQ(panel->installCards().size(), 1u);
             EXPECT_EQ(panel->installCards()[0]->fields().title, QStringLiteral("Install lab-laptop"));
             ASSERT_NE(panel->recentGroup(), nullptr);

             T::tap(panel->refreshButton());
             // The first request came from opening the panel and the second from the button.
             ASSERT_TRUE(t.eventually([&] { return t.server->log().withPath(meter).size() == 2 && !panel->loading(); }));
             EXPECT_EQ(t.headersSent(meter, "X-Usage-Meter-Code"), (std::vector<QByteArray>{{}, {}}))
                 << "no code header while none is required";
             for (const auto& entry : t.server->log().withPath(meter)) EXPECT_EQ(entry.request.method, "GET");

             // Back leads to Settings here, where the tile is, and not to the menu as it does from
             // Settings itself.
             panel->header()->backButton()->click();
             EXPECT_TRUE(t.eventually([&] { return t.settings() != nullptr; }));
         }},

        {"TheCodeEntryTakesEmptyWrongAndSpacedRightCodesAndReopeningAsksAgain",
         [meter](T& t) {
             t.server->settings().usageMeter.enabled = true;
             // With a code set at the backend, the panel must stop at its gate.
             t.server->settings().usageMeter.code = QStringLiteral("owl-42");
             UsageMeterPanel* panel = t.openMeter();
             ASSERT_NE(panel, nullptr);
             ASSERT_TRUE(t.eventually([&] { return T::visible(panel->gate()); }));
             EXPECT_TRUE(t.server->log().withPath(meter).empty()) << "nothing asked before a code";

             // Sends the empty field. This does reach the backend, as the list of headers below
             // shows with its empty first entry.
             T::tap(panel->unlockButton());
             ASSERT_TRUE(t.eventually([&] { return !panel->message().isEmpty() && !panel->loading(); }));
             EXPECT_EQ(panel->message(), QStringLiteral("Enter the usage meter code."));
             EXPECT_TRUE(T::visible(panel->messageHint()));

             T::enterCode(panel->codeField(), QStringLiteral("wrong"));
             // Two requests by now, the empty code and the wrong one. The message is already
             // filled from the first try, so waiting for any message would end too early.
             ASSERT_TRUE(t.eventually([&] { return t.server->log().withPath(meter).size() == 2 && !panel->loading(); }));
             EXPECT_EQ(panel->message(), QStringLiteral("That usage meter code is not valid."));
             EXPECT_FALSE(panel->unlocked());

             // The spaces around the code are typed on purpose and must be trimmed before it is
             // sent.
             T::enterCode(panel->codeField(), QStringLiteral("  owl-42 "));
             ASSERT_TRUE(t.eventually([&] { return panel->unlocked() && panel->report().has_value(); }));
             EXPECT_TRUE(T::visible(panel->reportView()));
             EXPECT_FALSE(T::visible(panel->messageHint()));
             // The whole exchange in order: empty, wrong and finally the right code without its
             // spaces.
             EXPECT_EQ(t.headersSent(meter, "X-Usage-Meter-Code"),
                       (std::vector<QByteArray>{QByteArray(), "wrong", "owl-42"}));

             // The code goes with the panel: the next visit asks again.
             panel->header()->backButton()->click();
             ASSERT_TRUE(t.eventually([&] { return t.settings() != nullptr; }));
             // A new panel, not the one unlocked before, so it starts locked and with an empty
             // field.
             panel = t.openMeter();
             ASSERT_NE(panel, nullptr);
             ASSERT_TRUE(t.eventually([&] { return T::visible(panel->gate()); }));
             EXPECT_TRUE(panel->codeField()->text().isEmpty());
             EXPECT_FALSE(panel->unlocked());
         }},

        {"AFailedRefreshKeepsTheReportAndSwitchingOffShowsOnlyTheOffHint",
         [meter](T& t) {
             t.server->settings().usageMeter.enabled = true;
             // The id is needed to take this answer away again once the first report is on the
             // screen.
             const quint64 report = t.answerReport(kJourneyReport);
             UsageMeterPanel* panel = t.openMeter();
             ASSERT_NE(panel, nullptr);
             ASSERT_TRUE(t.eventually([&] { return panel->report().has_value() && !panel->loading(); }));

             // Removed before the failing rule is added, so that there is no question which of the
             // two answers the refresh.
             t.server->scripts().remove(report);
             t.server->script(backend::ScriptRule::on("GET", meter).answer(
                 backend::Response::error(500, "boom", "Meter broke.")));
             T::tap(panel->refreshButton());
             ASSERT_TRUE(t.eventually([&] { return !panel->message().isEmpty() && !panel->loading(); }));
             EXPECT_EQ(panel->message(), QStringLiteral("Meter broke."));
             // An error is shown beside the report and doesn't replace it.
             EXPECT_TRUE(T::visible(panel->totalsLine())) << "the last report stays";
             EXPECT_EQ(panel->totalsLine()->text(), QStringLiteral("5 runs \u00B7 2100 tokens"));

             t.server->settings().usageMeter.enabled = false;
             // The refresh button of the connection card belongs to Settings, which isn't open
             // now, so the controller is asked directly.
             quillon::test::waitFor(t.container->read(connectivityControllerProvider).refresh());
             // Switched off, the panel hides both the report and the earlier error and leaves only
             // the hint.
             ASSERT_TRUE(t.eventually([&] { return T::visible(panel->offHint()); }));
             EXPECT_FALSE(T::visible(panel->reportView()));
             EXPECT_FALSE(T::visible(panel->messageHint()));
             EXPECT_EQ(panel->header()->fields().subtitle, QStringLiteral("Owner only"));
         }},
    };
}

// The same small runner as for the settings journeys, on the fixture that can open the owner
// panels.
TEST_P(UsageMeterJourneys, Journey) {
    startRoot();
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Settings, UsageMeterJourneys, testing::ValuesIn(usageMeterJourneys()),
                         [](const auto& info) { return std::string(info.param.name); });

class CatalogLabJourneys : public OwnerPanelJourneyTest, public testing::WithParamInterface<OwnerJourney> {};

// The tile of the listed tool `id`, or none.
OverlayNavTile* labTile(CatalogLabPanel* panel, const QString& id) {
    // Matches the id together with the separator behind it, so an id that is only the beginning of
    // another one doesn't match: "email" would not find "email_reply".
    for (OverlayNavTile* tile : panel->tiles()) {
        if (tile->fields().subtitle.startsWith(id + QStringLiteral(" \u00B7 "))) return tile;
    }
    return nullptr;
}

// Chooses the drop-down entry `label` as a user would: opens the menu and triggers the entry.
void chooseEntry(PanelDropDownField* field, const QString& label) {
    // The menu is opened as the user would open it, and only then are its entries looked through.
    field->openMenu();
    for (QAction* entry : field->menu()->entries()) {
        if (entry->text() == label) {
            entry->trigger();
            // Stops right after the trigger, so the loop doesn't walk on through a menu that the
            // choice may have changed.
            return;
        }
    }
    // Records a failure but lets the caller go on, because this helper has no result to report it
    // with.
    ADD_FAILURE() << "no entry " << label.toStdString();
}

// The method and full target of each catalog request in the order of the log. The number to skip
// counts catalog requests only: with from = 1, the first match has index 0 and is left out,
// whatever other requests stand before it in the log.
std::vector<std::pair<QByteArray, QString>> labCalls(const OwnerPanelJourneyTest& t, std::size_t from = 0) {
    std::vector<std::pair<QByteArray, QString>> out;
    std::size_t index = 0;
    for (const auto& entry : t.server->log().entries()) {
        if (!entry.request.path.startsWith(QStringLiteral("/api/v1/dev/catalog"))) continue;
        // The target includes the query, which the path tested above does not, so a filtered list
        // can be told from a full one.
        if (index++ >= from) out.emplace_back(entry.request.method, entry.request.target());
    }
    return out;
}

std::vector<OwnerJourney> catalogLabJourneys() {
    using T = OwnerPanelJourneyTest;
    const QString lab = QStringLiteral("/api/v1/dev/catalog");
    return {
        {"ListFilterOpenEditSaveResetExportAndBackThroughTheControls",
         [lab](T& t) {
             t.server->settings().catalogLab.enabled = true;
             CatalogLabPanel* panel = t.openLab();
             ASSERT_NE(panel, nullptr);
             ASSERT_TRUE(t.eventually([&] { return !panel->apps().empty() && !panel->busy(); }));
             // "All" comes first and stands for no filter, as the first request without a category
             // shows.
             EXPECT_EQ(panel->categoryField()->options(), (QStringList{"All", "ask", "email", "meetings", "writing"}));

             // The filter goes to the backend as a query, so the tiles are only checked after the
             // new list has arrived.
             chooseEntry(panel->categoryField(), QStringLiteral("email"));
             ASSERT_TRUE(t.eventually([&] { return panel->category() == u"email" && !panel->busy(); }));
             EXPECT_EQ(panel->tiles().size(), 2u);
             OverlayNavTile* reply = labTile(panel, QStringLiteral("email_reply"));
             ASSERT_NE(reply, nullptr);
             t.settleFrames();
             T::tap(reply->card());
             ASSERT_TRUE(t.eventually([&] { return panel->selectedId() == u"email_reply" && !panel->busy(); }));
             // The selection and the editor's visibility are awaited separately, since the view
             // may change a little after the data.
             ASSERT_TRUE(t.eventually([&] { return T::visible(panel->editorView()); }));
             EXPECT_EQ(panel->nameField()->text(), QStringLiteral("Email reply"));

             // Selects the old name so that typing replaces it. The space at the end is there to
             // be trimmed on saving.
             panel->nameField()->selectAll();
             QTest::keyClicks(panel->nameField(), QStringLiteral("Polite reply "));
             T::tap(panel->saveButton());
             ASSERT_TRUE(t.eventually([&] { return !panel->message().isEmpty() && !panel->busy(); }));
             EXPECT_EQ(panel->message(), QString::fromUtf8(kCatalogLabSavedMessage));

             T::tap(panel->resetButton());
             // Waits for this particular message: the one from saving is still showing, so "not
             // empty" would be true at once.
             ASSERT_TRUE(t.eventually([&] { return panel->message() == QString::fromUtf8(kCatalogLabRestoredMessage) &&
                                                   !panel->busy(); }));
             EXPECT_EQ(panel->nameField()->text(), QStringLiteral("Email reply"));

             T::tap(panel->exportButton());
             ASSERT_TRUE(t.eventually([&] { return !panel->exportText().isEmpty() && !panel->busy(); }));
             // Exporting puts the text on the clipboard as well as into the panel.
             EXPECT_EQ(QGuiApplication::clipboard()->text(), panel->exportText());
             EXPECT_TRUE(T::visible(panel->exportLabel()));

             T::tap(panel->backToListButton());
             // Leaving the editor takes effect at once and needs no request; it also drops the
             // exported text.
             EXPECT_EQ(panel->selectedId(), std::nullopt);
             EXPECT_TRUE(panel->exportText().isEmpty());
             ASSERT_TRUE(t.eventually([&] { return T::visible(panel->listView()); }));

             // The exact conversation with the backend. Saving is followed by a reload of the list
             // with the filter still set, and resetting by a reload of the tool. Going back to the
             // list adds nothing, so the export stays last.
             EXPECT_EQ(labCalls(t), (std::vector<std::pair<QByteArray, QString>>{
                                        {"GET", "/api/v1/dev/catalog"},
                                        {"GET", "/api/v1/dev/catalog?category=email"},
                                        {"GET", "/api/v1/dev/catalog/email_reply"},
                                        {"PUT", "/api/v1/dev/catalog/email_reply"},
                                        {"GET", "/api/v1/dev/catalog?category=email"},
                                        {"POST", "/api/v1/dev/catalog/email_reply/reset"},
                                        {"GET", "/api/v1/dev/catalog/email_reply"},
                                        {"GET", "/api/v1/dev/catalog/email_reply/export"},
                                    }));
             // Without a required code the header stays empty on each of these requests.
             for (const QByteArray& code : t.headersSent(lab, "X-Dev-Catalog-Code")) EXPECT_TRUE(code.isEmpty());
             const auto log = t.server->log().withPath(QStringLiteral("/api/v1/dev/catalog/email_reply"));
             // The path was read as well as written, so the one PUT has to be picked out of the
             // log.
             const auto put = std::find_if(log.begin(), log.end(), [](const auto& e) { return e.request.method == "PUT"; });
             ASSERT_NE(put, log.end());
             EXPECT_EQ(put->request.headers.value("Content-Type"), "application/json");
             const Json body = Json::parse(put->request.body.toStdString());
             EXPECT_EQ(body["name"], "Polite reply") << "trimmed";
             // Not edited in this journey, yet sent along and as a number, so saving a name
             // doesn't lose the other settings of the tool.
             EXPECT_EQ(body["max_tokens"], 1024);
         }},

        {"WithACodeEveryRequestCarriesItTrimmed",
         [lab](T& t) {
             t.server->settings().catalogLab.enabled = true;
             // The same gate as on the usage meter, but with its own code and its own header.
             t.server->settings().catalogLab.code = QStringLiteral("lab-7");
             CatalogLabPanel* panel = t.openLab();
             ASSERT_NE(panel, nullptr);
             ASSERT_TRUE(t.eventually([&] { return T::visible(panel->gate()); }));
             EXPECT_TRUE(labCalls(t).empty()) << "nothing asked before a code";

             // A wrong code must give a message and leave the panel locked; it is also the first
             // entry in the list of headers below.
             T::enterCode(panel->codeField(), QStringLiteral("nope"));
             ASSERT_TRUE(t.eventually([&] { return !panel->message().isEmpty() && !panel->busy(); }));
             EXPECT_FALSE(panel->unlocked());

             T::enterCode(panel->codeField(), QStringLiteral(" lab-7  "));
             ASSERT_TRUE(t.eventually([&] { return !panel->apps().empty() && !panel->busy(); }));
             EXPECT_TRUE(panel->unlocked());
             OverlayNavTile* tile = labTile(panel, QStringLiteral("summarize"));
             ASSERT_NE(tile, nullptr);
             t.settleFrames();
             T::tap(tile->card());
             ASSERT_TRUE(t.eventually([&] { return panel->selectedId() == u"summarize" && !panel->busy(); }));

             // Covers the listing and the opening of a tool alike, so a request that forgot the
             // code would be seen.
             const auto codes = t.headersSent(lab, "X-Dev-Catalog-Code");
             ASSERT_GE(codes.size(), 4u);
             EXPECT_EQ(codes[0], "nope");
             // Everything after the wrong first try must carry the accepted code without the
             // spaces that were typed around it.
             for (std::size_t i = 1; i < codes.size(); ++i) EXPECT_EQ(codes[i], "lab-7") << i;
         }},

        {"SwitchedOffWhileEditingShowsOnlyTheOffHintAndKeepsTheEditor",
         [](T& t) {
             t.server->settings().catalogLab.enabled = true;
             CatalogLabPanel* panel = t.openLab();
             ASSERT_NE(panel, nullptr);
             ASSERT_TRUE(t.eventually([&] { return !panel->apps().empty() && !panel->busy(); }));
             // Opened directly, as this journey is about the editor and not about finding the
             // tile.
             panel->openTool(QStringLiteral("summarize"));
             ASSERT_TRUE(t.eventually([&] { return panel->selectedId().has_value() && !panel->busy(); }));
             // An edit that has not been saved, so the only copy of it is in the field.
             panel->nameField()->setText(QStringLiteral("Typed"));

             t.server->settings().catalogLab.enabled = false;
             quillon::test::waitFor(t.container->read(connectivityControllerProvider).refresh());
             ASSERT_TRUE(t.eventually([&] { return T::visible(panel->offHint()); }));
             // Only hidden and not thrown away, which the last check of this journey relies on.
             EXPECT_FALSE(T::visible(panel->editorView()));
             EXPECT_EQ(panel->header()->fields().subtitle, QStringLiteral("Developer only"));

             t.server->settings().catalogLab.enabled = true;
             // The feature is back after this check, and the editor must return with the unsaved
             // name instead of loading the tool afresh.
             quillon::test::waitFor(t.container->read(connectivityControllerProvider).refresh());
             ASSERT_TRUE(t.eventually([&] { return T::visible(panel->editorView()); }));
             EXPECT_EQ(panel->nameField()->text(), QStringLiteral("Typed")) << "the user's edit is kept";
         }},
    };
}

// Each journey gets a new server log, so the lists of requests above hold only what that journey
// has sent.
TEST_P(CatalogLabJourneys, Journey) {
    startRoot();
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Settings, CatalogLabJourneys, testing::ValuesIn(catalogLabJourneys()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillon::test
