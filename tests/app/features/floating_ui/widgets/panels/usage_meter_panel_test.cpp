// The usage meter against the stand-in backend over loopback: off, open without a code, the code
// entry, the shapes of a report, failures that keep what was shown, and the meter switched off
// while open.
#include "app/features/connectivity/connectivity_controller.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/panels/usage_meter_panel.h"
#include "tests/support/workspace_test_fixture.h"

#include <QLineEdit>
#include <QScrollArea>

namespace quillon::test {
namespace {

using backend::Response;
using backend::ScriptRule;

class UsageMeterTest : public WorkspaceTestFixture {
public:
    void TearDown() override {
        panel = nullptr;
        WorkspaceTestFixture::TearDown();
    }

    // The meter switched on (with `code` when not empty), then the panel opened.
    void open(bool enabled = true, const QString& code = {}) {
        server->settings().usageMeter.enabled = enabled;
        server->settings().usageMeter.code = code;
        panel = new UsageMeterPanel(*container, {});
        frame->setContent(panel);
        ASSERT_TRUE(waitUntil([&] { return statusKnown() && !panel->loading(); }));
        // The first load starts a turn or more after the status is known (later still in a
        // sanitizer build); a panel that loads nothing (off, or asking for its code) never starts.
        waitUntil([&] { return panel->loading(); }, std::chrono::milliseconds(300));
        ASSERT_TRUE(waitUntil([&] { return !panel->loading(); }));
        processEventsFor(std::chrono::milliseconds(20));
    }
    bool statusKnown() const {
        return container->read(connectivityControllerProvider).state().backendStatus().has_value();
    }
    bool shown(QWidget* widget) const { return widget->isVisibleTo(panel); }
    void answerReport(const Json& report) {
        server->script(ScriptRule::on("GET", "/api/v1/usage-meter").answer(Response::json(report)));
    }
    std::vector<QString> lines(QWidget* group) const {
        std::vector<QString> out;
        for (ElidedLabel* label : group->findChildren<ElidedLabel*>()) {
            if (qobject_cast<OverlaySectionLabel*>(label) || !label->isVisibleTo(group)) continue;
            if (label->objectName().isEmpty() && !label->text().isEmpty()) {
                out.push_back(label->text());
            }
        }
        return out;
    }
    std::vector<QByteArray> codesSent() const {
        std::vector<QByteArray> out;
        for (const auto& entry : server->log().withPath(QStringLiteral("/api/v1/usage-meter"))) {
            out.push_back(entry.request.headers.value("X-Usage-Meter-Code"));
        }
        return out;
    }

    UsageMeterPanel* panel = nullptr;
};

TEST_F(UsageMeterTest, OffShowsOnlyTheOffHint) {
    open(false);
    EXPECT_EQ(panel->header()->fields().subtitle, QStringLiteral("Owner only"));
    EXPECT_TRUE(shown(panel->offHint()));
    EXPECT_EQ(panel->offHint()->fields().text, QString::fromUtf8(kUsageMeterOffHint));
    EXPECT_FALSE(shown(panel->gate()));
    EXPECT_FALSE(shown(panel->reportView()));
    EXPECT_TRUE(server->log().withPath(QStringLiteral("/api/v1/usage-meter")).empty());
}

TEST_F(UsageMeterTest, WithoutACodeTheReportShowsAtOnceInItsShapes) {
    Json recent = Json::array();
    for (int i = 0; i < 20; ++i) {
        recent.push_back({{"install_id", "i1"}, {"tool_id", "qx_t"}, {"action", "run"}, {"total_tokens", i}});
    }
    recent.insert(recent.begin(), "not an object");
    answerReport({{"installs",
                   Json::array({{{"install_id", "i1"},
                                 {"runs", 3},
                                 {"total_tokens", 1200},
                                 {"tools", Json::array({{{"tool_id", "qx_polish"}, {"action", "polish"}, {"runs", 2},
                                                         {"total_tokens", 800}},
                                                        7,
                                                        {{"tool_id", "qx_gap"}}})}},
                                42,
                                {{"install_id", "i2"}, {"tools", "not a list"}}})},
                  {"recent", recent}});
    open();
    ASSERT_TRUE(panel->unlocked());
    EXPECT_FALSE(shown(panel->gate()));
    EXPECT_EQ(panel->header()->fields().subtitle, QStringLiteral("Tool runs and tokens. No document text is stored."));
    EXPECT_EQ(panel->totalsLine()->text(), QStringLiteral("0 runs \u00B7 0 tokens")) << "missing totals read 0";
    ASSERT_EQ(panel->installCards().size(), 2u) << "non-object installs are skipped";
    EXPECT_EQ(panel->installCards()[0]->fields().title, QStringLiteral("Install i1"));
    EXPECT_EQ(lines(panel->installCards()[0]),
              (std::vector<QString>{QStringLiteral("3 runs \u00B7 1200 tokens"),
                                    QStringLiteral("qx_polish \u00B7 polish \u00B7 2 \u00B7 800 tokens"),
                                    QStringLiteral("qx_gap \u00B7 unknown \u00B7 0 \u00B7 0 tokens")}));
    EXPECT_EQ(lines(panel->installCards()[1]), (std::vector<QString>{QStringLiteral("0 runs \u00B7 0 tokens")}));
    EXPECT_FALSE(shown(panel->emptyHint()));
    ASSERT_NE(panel->recentGroup(), nullptr);
    const auto recentLines = lines(panel->recentGroup());
    ASSERT_EQ(recentLines.size(), 12u);
    EXPECT_EQ(recentLines.front(), QStringLiteral("i1 \u00B7 qx_t \u00B7 run \u00B7 0 tokens"));
    EXPECT_EQ(codesSent(), (std::vector<QByteArray>{QByteArray()})) << "no code header without a code";
}

TEST_F(UsageMeterTest, AnEmptyReportSaysNoRunsYet) {
    open();
    EXPECT_EQ(panel->totalsLine()->text(), QStringLiteral("0 runs \u00B7 0 tokens"));
    EXPECT_TRUE(shown(panel->emptyHint()));
    EXPECT_EQ(panel->recentGroup(), nullptr);
}

TEST_F(UsageMeterTest, TheCodeEntryUnlocksOnlyWithTheBackendsYesAndSendsTheCodeTrimmed) {
    open(true, QStringLiteral("owl-42"));
    ASSERT_FALSE(panel->unlocked());
    EXPECT_TRUE(shown(panel->gate()));
    EXPECT_EQ(panel->codeField()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(panel->codeField()->inputMethodHints().testFlag(Qt::ImhSensitiveData));

    struct Attempt {
        const char* typed;
        bool unlocks;
        const char* message;
    };
    for (const Attempt& a : {Attempt{"", false, "Enter the usage meter code."},
                             Attempt{"wrong", false, "That usage meter code is not valid."},
                             Attempt{"  owl-42 ", true, ""}}) {
        panel->codeField()->setText(QString::fromUtf8(a.typed));
        panel->unlock();
        ASSERT_TRUE(waitUntil([&] { return !panel->loading(); }));
        EXPECT_EQ(panel->unlocked(), a.unlocks) << a.typed;
        EXPECT_EQ(panel->message(), QString::fromUtf8(a.message)) << a.typed;
        if (!a.unlocks) {
            EXPECT_TRUE(shown(panel->messageHint()));
        }
    }
    EXPECT_EQ(codesSent(), (std::vector<QByteArray>{QByteArray(), "wrong", "owl-42"}));
    EXPECT_TRUE(shown(panel->reportView()));
    EXPECT_FALSE(shown(panel->messageHint()));
}

TEST_F(UsageMeterTest, AFailedFirstLoadShowsNoFiguresAndAFailedRefreshKeepsTheReport) {
    const quint64 down =
        server->script(ScriptRule::on("GET", "/api/v1/usage-meter").answer(Response::error(500, "boom", "Meter broke.")));
    open();
    ASSERT_TRUE(panel->unlocked());
    EXPECT_TRUE(shown(panel->reportView()));
    EXPECT_FALSE(shown(panel->totalsLine())) << "no false figure before a report";
    EXPECT_FALSE(shown(panel->emptyHint()));
    EXPECT_TRUE(shown(panel->refreshButton()));
    EXPECT_EQ(panel->message(), QStringLiteral("Meter broke."));
    EXPECT_FALSE(panel->messageHint()->fields().isError) << "the status line is in the hint colour";

    server->scripts().remove(down);
    panel->reload();
    ASSERT_TRUE(waitUntil([&] { return !panel->loading() && panel->report().has_value(); }));
    EXPECT_TRUE(shown(panel->totalsLine()));
    EXPECT_TRUE(panel->message().isEmpty());

    server->script(ScriptRule::on("GET", "/api/v1/usage-meter").answer(Response::error(500, "boom", "Meter broke.")));
    panel->reload();
    ASSERT_TRUE(waitUntil([&] { return !panel->loading() && !panel->message().isEmpty(); }));
    EXPECT_TRUE(shown(panel->totalsLine())) << "the last report stays";
    EXPECT_TRUE(shown(panel->messageHint()));
}

TEST_F(UsageMeterTest, SwitchedOffWhileOpenShowsTheOffHintAtOnceAndKeepsTheReport) {
    open();
    ASSERT_TRUE(panel->report().has_value());
    server->settings().usageMeter.enabled = false;
    quillon::test::waitFor(container->read(connectivityControllerProvider).refresh());
    EXPECT_TRUE(shown(panel->offHint()));
    EXPECT_FALSE(shown(panel->reportView()));
    EXPECT_TRUE(panel->report().has_value());
    server->settings().usageMeter.enabled = true;
    quillon::test::waitFor(container->read(connectivityControllerProvider).refresh());
    EXPECT_TRUE(shown(panel->reportView()));
}

}  // namespace
}  // namespace quillon::test
