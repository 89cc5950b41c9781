// A UI scale from an edited preference file that lies outside the settings' range (1000 once sized
// the orb at 56,000 pixels and left an application that never answered the tray's Exit): the
// application starts with the scale held to the range, publishes an orb of that size, moves the
// orb (a first save), exits from the tray, and leaves a file that a second start reads the same
// way, with every other value the user had still in it.
#include "app/app.h"
#include "app/core/kit/json.h"
#include "app/core/window/fake_windows_host.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/preferences/ui_preferences.h"
#include "tests/app/startup/startup_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

namespace quillon::test {
namespace {

struct ScaleCase {
    const char* name;
    const char* scaleText;  // as it stands in the file
    double held;
    friend void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }
};

class UiScaleFromFileJourney : public StartupFixture, public testing::WithParamInterface<ScaleCase> {
protected:
    QString path() const { return _files.filePath(QStringLiteral("preferences.json")); }

    void writeFile(const QByteArray& text) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
    }

    QByteArray fileBytes() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The preferences on this test's file, opened by the provider graph as the application does.
    void usePreferencesAt(const QString& file) {
        auto store = std::make_shared<PreferenceStore>(file);
        container.overrideWith<UiPreferencesController>(
            uiPreferencesProvider, [store](ProviderContainer&) { return std::make_shared<UiPreferencesController>(store); });
    }

    FakeWindowsHost& host() { return static_cast<FakeWindowsHost&>(container.read(windowsHostProvider)); }
    UiPreferencesController& preferences() { return container.read(uiPreferencesProvider); }

    QTemporaryDir _files;
    std::vector<int> exitCodes;
    std::unique_ptr<BrindlexApp> app;  // goes before the container
};

TEST_P(UiScaleFromFileJourney, StartsAtTheHeldScaleExitsFromTheTrayAndLeavesAReadableFile) {
    const ScaleCase& c = GetParam();
    writeFile(QByteArray(R"({"qx_themeMode": "dark", "qx_pinnedTools": ["summarize"], "qx_installKey": "kept-key",)"
                         R"( "qx_uiScale": )") +
              c.scaleText + "}");
    usePreferencesAt(path());
    app = std::make_unique<BrindlexApp>(container, [this](int code) { exitCodes.push_back(code); });
    app->resize(420, 700);
    app->show();

    FloatingShellController& shell = container.read(floatingShellProvider);
    ASSERT_TRUE(waitUntil([&] {
        return preferences().isLoaded() && host().showCount() >= 1 && shell.state().layout().has_value();
    }));
    EXPECT_DOUBLE_EQ(preferences().state().uiScale, c.held);
    ASSERT_TRUE(waitUntil([&] { return Theme::current().uiScale() == c.held; })) << "the window shows the held scale";
    const double ratio = app->devicePixelRatioF();
    const double side = 56 * c.held * ratio;
    ASSERT_TRUE(waitUntil([&] {
        if (host().regionUpdates().empty() || host().regionUpdates().back().size() != 1) return false;
        const QRectF orb = host().regionUpdates().back().front().rect;
        return std::abs(orb.width() - side) < 0.5 && std::abs(orb.height() - side) < 0.5;
    })) << "the orb is published at its held size, a finite square on the screen";

    // The first save after the start writes the file again.
    ASSERT_TRUE(test::waitFor(preferences().setOrbPosition(QPointF(40, 60))));

    host().emitTrayAction(QStringLiteral("exit"));
    ASSERT_TRUE(waitUntil([&] { return !exitCodes.empty(); }));
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    EXPECT_EQ(host().hideCount(), 1);
    app.reset();

    // The file afterwards: the user's values and the install key as they were, the new orb
    // position, and a scale that a second start holds to the same value.
    const QByteArray after = fileBytes();
    const Json file = parseJson(after);
    ASSERT_TRUE(file.is_object()) << after.toStdString();
    EXPECT_EQ(file.value("qx_installKey", std::string()), "kept-key");
    EXPECT_EQ(file.value("qx_themeMode", std::string()), "dark");
    EXPECT_EQ(file.value("qx_pinnedTools", std::vector<std::string>()), std::vector<std::string>{"summarize"});
    EXPECT_EQ(file.value("qx_orbX", 0.0), 40.0);
    EXPECT_EQ(file.value("qx_orbY", 0.0), 60.0);
    UiPreferencesController again(std::make_shared<PreferenceStore>(path()));
    ASSERT_TRUE(waitUntil([&] { return again.isLoaded(); }));
    EXPECT_DOUBLE_EQ(again.state().uiScale, c.held);
    EXPECT_EQ(again.state().themeMode, ThemeMode::dark);
}

INSTANTIATE_TEST_SUITE_P(
    OutOfRange, UiScaleFromFileJourney,
    testing::Values(ScaleCase{"Thousand", "1000", UiPreferences::kMaxUiScale},
                    ScaleCase{"LargestReal", "1e308", UiPreferences::kMaxUiScale},
                    ScaleCase{"Negative", "-1", UiPreferences::kMinUiScale},
                    ScaleCase{"Zero", "0", UiPreferences::kMinUiScale},
                    ScaleCase{"NotANumber", "NaN", 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillon::test
