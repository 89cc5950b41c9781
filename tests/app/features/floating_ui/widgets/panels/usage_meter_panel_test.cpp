// The usage meter against the stand-in backend over loopback: off, open without a code, the code
// entry, the shapes of a report, failures that keep what was shown, the meter switched off while
// open, and a report of thousands of installs, of which only the cards in view are widgets.
#include "app/features/connectivity/connectivity_controller.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/panels/usage_install_list.h"
#include "app/features/floating_ui/widgets/panels/usage_meter_panel.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "tests/support/workspace_test_fixture.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace quillon::test {
namespace {

using backend::Response;
using backend::ScriptRule;

// The fixture sets the meter's switch and code on the server, opens the panel and waits for its
// first load. The cases then compare what the panel shows with what the server's log says was
// asked for. Replies can be replaced by scripted reports, and shown text is read from the labels
// themselves, so hidden or spare widgets are left out.
class UsageMeterTest : public WorkspaceTestFixture {
public:
    void SetUp() override {
        WorkspaceTestFixture::SetUp();
        // A large report can outlast a twentieth of its limit under load; no case here waits for a limit.
        setTimeLimitScale(kCallTimeScale);
    }
    static constexpr double kCallTimeScale = 0.1;

    void TearDown() override {
        // Cleared first, so that the fixture holds no pointer to the panel while the base takes
        // its parts down.
        panel = nullptr;
        WorkspaceTestFixture::TearDown();
    }

    // The meter switched on (with `code` when not empty), then the panel opened.
    void open(bool enabled = true, const QString& code = {}) {
        // The settings go in before the panel exists, because its first load already depends on
        // them.
        server->settings().usageMeter.enabled = enabled;
        server->settings().usageMeter.code = code;
        panel = new UsageMeterPanel(*container, {});
        frame->setContent(panel);
        // loading() is also false before a load has begun, so this first waits until the backend's
        // status is known; that status tells whether the meter is on.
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
    // isVisibleTo() asks whether the widget would show if the panel did, so the answer does not
    // depend on the window being on screen.
    bool shown(QWidget* widget) const { return widget->isVisibleTo(panel); }
    // The rule has no forNext(), so it keeps answering until it is removed by the returned id.
    quint64 answerReport(const Json& report) {
        return server->script(ScriptRule::on("GET", "/api/v1/usage-meter").answer(Response::json(report)));
    }
    std::vector<QString> lines(QWidget* group) const {
        std::vector<QString> out;
        for (ElidedLabel* label : group->findChildren<ElidedLabel*>()) {
            // Titles, hidden labels, empty labels and labels with an object name are passed over;
            // what remains are the plain text lines of the group.
            if (qobject_cast<OverlaySectionLabel*>(label) || !label->isVisibleTo(group)) continue;
            if (label->objectName().isEmpty() && !label->text().isEmpty()) {
                out.push_back(label->text());
            }
        }
        return out;
    }
    // There is one entry for each request, in log order. A request without the header gives an
    // empty value, so requests without a code are counted too.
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
    // Switched off, the panel must not even ask for a report; a hidden report alone would not show
    // that.
    EXPECT_TRUE(server->log().withPath(QStringLiteral("/api/v1/usage-meter")).empty());
}

TEST_F(UsageMeterTest, WithoutACodeTheReportShowsAtOnceInItsShapes) {
    Json recent = Json::array();
    for (int i = 0; i < 20; ++i) {
        recent.push_back({{"install_id", "i1"}, {"tool_id", "qx_t"}, {"action", "run"}, {"total_tokens", i}});
    }
    // The entry that is no object comes first on purpose. The panel shows 12 recent lines
    // beginning with the run of 0 tokens, so the bad entry is skipped without using up one of the
    // 12 places.
    recent.insert(recent.begin(), "not an object");
    // Each level has something malformed: a number among the installs, a number among the tools, a
    // string where the tool list belongs, and no totals. Bad entries drop out and the rest of the
    // report still shows.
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
    // The second tool has an id and nothing else, so its action reads "unknown" and its counts 0;
    // the 7 between the two tools leaves no line.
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
    // The hint asks input methods not to store or learn what is typed, which the password echo
    // mode alone does not say.
    EXPECT_TRUE(panel->codeField()->inputMethodHints().testFlag(Qt::ImhSensitiveData));

    struct Attempt {
        const char* typed;
        bool unlocks;
        const char* message;
    };
    // The order matters, since the panel stays unlocked after the right code. The two refusals
    // come first, and each must leave its own message.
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
    // The log shows one request without a code, one with the refused code and one with the
    // accepted code. The blanks around "  owl-42 " are gone by the time it is sent.
    EXPECT_EQ(codesSent(), (std::vector<QByteArray>{QByteArray(), "wrong", "owl-42"}));
    EXPECT_TRUE(shown(panel->reportView()));
    EXPECT_FALSE(shown(panel->messageHint()));
}

TEST_F(UsageMeterTest, AFailedFirstLoadShowsNoFiguresAndAFailedRefreshKeepsTheReport) {
    // The id is kept so that the failure can be lifted later in the case and the same panel can
    // load properly.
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
    // The report is part of the condition because !loading() alone may hold before the reload has
    // begun. The failing reload further down waits for its message for the same reason; the
    // message was checked to be empty just before.
    ASSERT_TRUE(waitUntil([&] { return !panel->loading() && panel->report().has_value(); }));
    EXPECT_TRUE(shown(panel->totalsLine()));
    EXPECT_TRUE(panel->message().isEmpty());

    server->script(ScriptRule::on("GET", "/api/v1/usage-meter").answer(Response::error(500, "boom", "Meter broke.")));
    panel->reload();
    ASSERT_TRUE(waitUntil([&] { return !panel->loading() && !panel->message().isEmpty(); }));
    // A failed refresh adds its message beside the old figures, whereas the failed first load had
    // no figures to show.
    EXPECT_TRUE(shown(panel->totalsLine())) << "the last report stays";
    EXPECT_TRUE(shown(panel->messageHint()));
}

TEST_F(UsageMeterTest, SwitchedOffWhileOpenShowsTheOffHintAtOnceAndKeepsTheReport) {
    open();
    ASSERT_TRUE(panel->report().has_value());
    server->settings().usageMeter.enabled = false;
    // The switch reaches the panel through the connectivity status, so refreshing that is enough;
    // the panel itself is not reloaded.
    quillon::test::waitFor(container->read(connectivityControllerProvider).refresh());
    EXPECT_TRUE(shown(panel->offHint()));
    EXPECT_FALSE(shown(panel->reportView()));
    EXPECT_TRUE(panel->report().has_value());
    server->settings().usageMeter.enabled = true;
    quillon::test::waitFor(container->read(connectivityControllerProvider).refresh());
    // The report was kept while it was hidden, so switching the meter on again brings it back.
    EXPECT_TRUE(shown(panel->reportView()));
}

// --- A report of thousands of installs ---

constexpr int kManyInstalls = 2000;

// Install i ("i<i>") has i % 5 tools, so cards of several heights follow each other; `runsBase`
// changes the figures and nothing else.
Json manyInstalls(int count, const std::string& prefix = "i", int runsBase = 0) {
    Json installs = Json::array();
    for (int i = 0; i < count; ++i) {
        Json tools = Json::array();
        for (int t = 0; t < i % 5; ++t) {
            tools.push_back({{"tool_id", "qx_t" + std::to_string(t)},
                             {"action", "run"},
                             {"runs", runsBase + t},
                             {"total_tokens", 100 + t}});
        }
        installs.push_back({{"install_id", prefix + std::to_string(i)},
                            {"runs", runsBase + i},
                            {"total_tokens", 10 * i},
                            {"tools", std::move(tools)}});
    }
    // The totals are fixed numbers and not sums over the installs, so they say nothing about
    // whether the cards are right.
    return {{"total_runs", 1}, {"total_tokens", 2}, {"installs", std::move(installs)}};
}

// The lines card i of manyInstalls shows under its title.
std::vector<QString> expectedLines(int i, int runsBase = 0) {
    // For i = 7 and a runsBase of 500 this gives "507 runs · 70 tokens", then two tool lines, as 7
    // % 5 is 2, with 500 and 501 runs and 100 and 101 tokens. It has to stay in step with
    // manyInstalls().
    std::vector<QString> out{QStringLiteral("%1 runs \u00B7 %2 tokens").arg(runsBase + i).arg(10 * i)};
    for (int t = 0; t < i % 5; ++t) {
        out.push_back(QStringLiteral("qx_t%1 \u00B7 run \u00B7 %2 \u00B7 %3 tokens").arg(t).arg(runsBase + t).arg(100 + t));
    }
    return out;
}

// Opens the panel on a report of 2000 installs and adds helpers for scrolling, for replacing the
// report and for checking the cards that exist as widgets. The list has an entry for every
// install, but cardAt() is null where no widget stands for it at the moment.
class LargeUsageReport : public UsageMeterTest {
public:
    void SetUp() override {
        UsageMeterTest::SetUp();
        // An ASSERT that fails in the base SetUp() returns from that function alone, so without
        // this check the set-up would carry on with a broken fixture.
        if (HasFatalFailure()) return;
        reportScript = answerReport(manyInstalls(kManyInstalls));
        open();
        ASSERT_TRUE(panel->report().has_value());
        settle();
    }
    static void settle() { processEventsFor(std::chrono::milliseconds(40)); }
    QScrollBar* bar() const { return panel->reportArea()->verticalScrollBar(); }
    UsageInstallList* list() const { return panel->installList(); }
    // Scrolls until the position holds: corrected heights can move the end while it is reached.
    void scrollTo(int value, bool toEnd = false) {
        // Settling can replace estimated heights and so move the maximum, in which case the end is
        // sought again, at most ten times. A plain position is set once.
        for (int i = 0; i < 10; ++i) {
            bar()->setValue(toEnd ? bar()->maximum() : value);
            settle();
            if (!toEnd || bar()->value() == bar()->maximum()) break;
        }
    }
    void reloadWith(const Json& report) {
        // The old rule goes first, since it matches the same route and has no limit on how often
        // it answers.
        server->scripts().remove(reportScript);
        reportScript = answerReport(report);
        panel->reload();
        ASSERT_TRUE(waitUntil([&] { return !panel->loading(); }));
        settle();
    }
    // The indexes of the cards that are widgets, in order.
    std::vector<int> shownIndexes() const {
        std::vector<int> out;
        for (int i = 0; i < static_cast<int>(list()->cards().size()); ++i) {
            if (list()->cardAt(i)) out.push_back(i);
        }
        return out;
    }
    // The shown cards stand in report order at their rows, do not overlap, have their real
    // heights, and one of them is in view.
    void expectCardsInPlace() const {
        // Starting at -1 lets the first card stand at 0. QRect's bottom() is the last row inside
        // the card, so a card that begins right below the one before passes and an overlap of one
        // pixel fails.
        int lastBottom = -1;
        bool inView = false;
        const std::vector<int> shown = shownIndexes();
        ASSERT_FALSE(shown.empty());
        for (int i : shown) {
            OverlayFormGroup* card = list()->cardAt(i);
            EXPECT_TRUE(card->isVisibleTo(panel)) << i;
            EXPECT_EQ(card->y(), list()->cardTop(i)) << i;
            EXPECT_GT(card->y(), lastBottom) << i;
            // The height must be what the card needs at the list's width, not the estimate used
            // for rows without a widget.
            EXPECT_EQ(card->height(), card->heightForWidth(list()->width())) << i;
            lastBottom = card->geometry().bottom();
            const QRect onViewport(card->mapTo(panel->reportArea()->viewport(), QPoint(0, 0)), card->size());
            inView = inView || panel->reportArea()->viewport()->rect().intersects(onViewport);
        }
        EXPECT_TRUE(inView);
        // For a run from 4 to 9 this is 9 - 4 + 1 = 6; a missing card in between would make the
        // count smaller than the span.
        EXPECT_EQ(shown.back() - shown.front() + 1, static_cast<int>(shown.size())) << "no holes in the shown run";
    }
    // Every card title the panel shows.
    std::vector<QString> shownTitles() const {
        // The widget tree is searched instead of the list's own entries, so a card left visible
        // from an earlier report would be found as well.
        std::vector<QString> out;
        for (OverlayFormGroup* group : list()->findChildren<OverlayFormGroup*>()) {
            if (group->isVisibleTo(panel)) out.push_back(group->fields().title.value_or(QString()));
        }
        return out;
    }

    quint64 reportScript = 0;
};

TEST_F(LargeUsageReport, OnlyTheCardsInViewAndAMarginAreWidgets) {
    EXPECT_EQ(list()->cards().size(), static_cast<std::size_t>(kManyInstalls));
    const std::vector<OverlayFormGroup*> cards = panel->installCards();
    ASSERT_FALSE(cards.empty());
    EXPECT_LT(cards.size(), 40u) << "a card per install would be " << kManyInstalls;
    // This count includes hidden groups still held by the list, so its limit is wider than the one
    // for the cards shown.
    EXPECT_LT(list()->findChildren<OverlayFormGroup*>().size(), 60);
    EXPECT_EQ(cards.front()->fields().title, QStringLiteral("Install i0"));
    EXPECT_EQ(lines(cards.front()), expectedLines(0));
    EXPECT_EQ(lines(cards[3]), expectedLines(3));
    // Rows not shown still take their room, so the scroll bar spans the whole report.
    EXPECT_GT(list()->height(), kManyInstalls * 60);
    expectCardsInPlace();
}

TEST_F(LargeUsageReport, ScrollingToTheEndShowsTheLastInstallsCard) {
    // The list is far longer than what has been laid out, so the end may shift while it is
    // approached; that is why this asks for the end and not for a fixed value.
    scrollTo(0, true);
    const int last = kManyInstalls - 1;
    OverlayFormGroup* card = list()->cardAt(last);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->fields().title, QStringLiteral("Install i%1").arg(last));
    EXPECT_EQ(lines(card), expectedLines(last));
    EXPECT_EQ(list()->cardAt(0), nullptr) << "cards scrolled away are let go";
    EXPECT_LT(panel->installCards().size(), 40u);
    // The last card ends the list, in view.
    EXPECT_EQ(card->geometry().bottom() + 1, list()->height());
    const QRect onViewport(card->mapTo(panel->reportArea()->viewport(), QPoint(0, 0)), card->size());
    EXPECT_TRUE(panel->reportArea()->viewport()->rect().intersects(onViewport));
    expectCardsInPlace();

    // Back up through rows never shown: their estimated heights give way to real ones without
    // moving the first card in view.
    scrollTo(bar()->maximum() / 2);
    const std::vector<int> shown = shownIndexes();
    ASSERT_FALSE(shown.empty());
    int firstInView = -1;
    for (int i : shown) {
        OverlayFormGroup* c = list()->cardAt(i);
        // The card's lower edge is mapped to the viewport. The first one below the top belongs to
        // the first card in view, even when its upper part is scrolled away.
        if (c->mapTo(panel->reportArea()->viewport(), QPoint(0, c->height())).y() > 0) {
            firstInView = i;
            break;
        }
    }
    ASSERT_GE(firstInView, 0);
    // The position on screen is recorded, not the scroll bar's value, because the value may have
    // to change to keep the card still while heights above it are corrected.
    const int onScreen = list()->cardAt(firstInView)->mapTo(panel->reportArea()->viewport(), QPoint(0, 0)).y();
    settle();
    ASSERT_NE(list()->cardAt(firstInView), nullptr);
    EXPECT_EQ(list()->cardAt(firstInView)->mapTo(panel->reportArea()->viewport(), QPoint(0, 0)).y(), onScreen);
    expectCardsInPlace();
}

TEST_F(LargeUsageReport, ARefreshWithAnotherReportReplacesTheCards) {
    // From the top, where the new cards take the widgets of the old ones, and from the middle,
    // where every card shown lies past the new report's end.
    struct Step {
        const char* name;
        bool fromMiddle;
        const char* prefix;
    };
    for (const Step& step : {Step{"top", false, "other-"}, Step{"middle", true, "again-"}}) {
        SCOPED_TRACE(step.name);
        // The full report is loaded again so that both steps begin with 2000 installs, and the
        // second does not start from the three that the first left behind.
        reloadWith(manyInstalls(kManyInstalls));
        scrollTo(step.fromMiddle ? bar()->maximum() / 2 : 0);
        reloadWith(manyInstalls(3, step.prefix));
        EXPECT_EQ(list()->cards().size(), 3u);
        std::vector<QString> titles = shownTitles();
        // The tree's order need not be the report's, as widgets can be reused for other rows. The
        // numbers 0 to 2 sort the same way as text, so the expected list needs no sorting.
        std::sort(titles.begin(), titles.end());
        std::vector<QString> expected;
        for (int i = 0; i < 3; ++i) expected.push_back(QStringLiteral("Install %1%2").arg(QString::fromUtf8(step.prefix)).arg(i));
        EXPECT_EQ(titles, expected) << "no card of the earlier report is left";
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(list()->cardAt(i), nullptr) << i;
            EXPECT_EQ(lines(list()->cardAt(i)), expectedLines(i)) << i;
        }
        expectCardsInPlace();
    }

    // With no installs left the list itself is hidden and the hint takes its place, in a panel
    // that had cards a moment ago.
    reloadWith(Json{{"installs", Json::array()}});
    EXPECT_TRUE(shownTitles().empty());
    EXPECT_FALSE(shown(list()));
    EXPECT_TRUE(shown(panel->emptyHint()));
    EXPECT_TRUE(panel->installCards().empty());
}

TEST_F(LargeUsageReport, ARefreshOfTheSameSizeKeepsThePlaceAndTheWidgets) {
    scrollTo(bar()->maximum() / 3);
    const int value = bar()->value();
    ASSERT_GT(value, 0);
    const std::vector<int> before = shownIndexes();
    // All widgets of the panel are counted, so cards made anew beside the old ones would show up
    // here.
    const qsizetype widgets = panel->findChildren<QWidget*>().size();

    // Only the run counts differ. The ids and the number of tools stay the same, so the rows
    // should keep their heights and the scroll position its meaning.
    reloadWith(manyInstalls(kManyInstalls, "i", 500));
    EXPECT_EQ(bar()->value(), value);
    EXPECT_EQ(shownIndexes(), before);
    for (int i : before) EXPECT_EQ(lines(list()->cardAt(i)), expectedLines(i, 500)) << i;
    EXPECT_EQ(panel->findChildren<QWidget*>().size(), widgets) << "the report went to the cards there were";
    expectCardsInPlace();
}

TEST_F(LargeUsageReport, TheCardsFollowTheThemeAndTheTextSize) {
    const Theme before = Theme::current();
    // One scale above and one below 1 make the cards taller and then shorter, so the heights
    // measured before no longer fit in either case.
    for (const double scale : {1.3, 0.85}) {
        Theme::setCurrent(Theme::forBrightness(Brightness::dark, scale));
        settle();
        scrollTo(bar()->maximum() / 4);
        // Smaller text makes shorter cards, so more of them fit in view and the limit is higher
        // than the 40 used elsewhere.
        EXPECT_LT(panel->installCards().size(), 60u) << scale;
        expectCardsInPlace();
        // Breaking out, instead of returning, makes sure that the theme is put back below even
        // after a failure.
        if (HasFailure()) break;
    }
    Theme::setCurrent(before);
}

}  // namespace
}  // namespace quillon::test
