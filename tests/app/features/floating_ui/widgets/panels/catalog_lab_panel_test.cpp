// The catalog lab against the stand-in backend over loopback: off, open without a code, the code
// entry, the list, filter, editor, save, reset, export and back journey as the backend's request
// log sees it, and the replies that must not mislead (late, empty, failed or unusable).
#include "app/core/kit/operation_runner.h"
#include "app/features/connectivity/connectivity_controller.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/base/toggle_switch.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_nav_tile.h"
#include "app/features/floating_ui/widgets/panels/access_code_entry.h"
#include "app/features/floating_ui/widgets/panels/catalog_lab_panel.h"
#include "tests/support/workspace_test_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

namespace quillon::test {
namespace {

using backend::Delivery;
using backend::Response;
using backend::ScriptRule;

// The lab's request paths all begin with this, so it serves both to script replies and to pick the
// lab's requests out of the log.
const QString kList = QStringLiteral("/api/v1/dev/catalog");

// Runs a real panel against the backend from the base fixture. A test changes server settings or
// scripts a reply, acts on the panel, waits with settle(), then looks at both the widgets and the
// request log.
class CatalogLabTest : public WorkspaceTestFixture {
public:
    void SetUp() override {
        WorkspaceTestFixture::SetUp();
        // A catalogue call can outlast a twentieth of its limit under load; no case here waits for a limit.
        setTimeLimitScale(kCallTimeScale);
    }
    // Limits run at a tenth of their normal length.
    static constexpr double kCallTimeScale = 0.1;

    void TearDown() override {
        // The panel was given to the frame, so this pointer is only borrowed and is cleared before
        // the base fixture takes its objects down.
        panel = nullptr;
        WorkspaceTestFixture::TearDown();
    }

    // The lab switched on (with `code` when not empty), then the panel opened.
    void open(bool enabled = true, const QString& code = {}) {
        // The settings must be in place before the panel exists, because its first status and
        // first load depend on them.
        server->settings().catalogLab.enabled = enabled;
        server->settings().catalogLab.code = code;
        panel = new CatalogLabPanel(*container, {});
        frame->setContent(panel);
        // Being idle is not enough here: a new panel is also idle before the status has arrived,
        // so both conditions are needed.
        ASSERT_TRUE(waitUntil([&] { return statusKnown() && !panel->busy(); }));
        // The first load starts a turn or more after the status is known (later still in a
        // sanitizer build); a panel that loads nothing (off, or asking for its code) never starts.
        waitUntil([&] { return panel->busy(); }, std::chrono::milliseconds(300));
        // The result of the wait before this is ignored on purpose, as a panel with nothing to
        // load just lets the 300 ms pass. If a load did start, this waits for its end.
        ASSERT_TRUE(waitUntil([&] { return !panel->busy(); }));
        // Gives posted layout and visibility changes a moment to be carried out.
        processEventsFor(std::chrono::milliseconds(20));
    }
    // The status is an optional that stays empty until the backend has answered for the first
    // time.
    bool statusKnown() const {
        return container->read(connectivityControllerProvider).state().backendStatus().has_value();
    }
    // Asks whether the widget would show if the panel did, so the answer does not depend on the
    // panel's own window being visible.
    bool shown(QWidget* widget) const { return widget->isVisibleTo(panel); }
    // Returns at once when nothing is running, so call it after the action has set the panel busy.
    // An ASSERT in a helper ends only the helper; the test goes on with a recorded failure.
    void settle() { ASSERT_TRUE(waitUntil([&] { return !panel->busy(); })); }
    // Returns copies in the order of the log, so positions can be compared with a count taken
    // earlier. Status requests have other paths and drop out.
    std::vector<backend::LoggedRequest> labRequests() const {
        std::vector<backend::LoggedRequest> out;
        for (const auto& entry : server->log().entries()) {
            if (entry.request.path.startsWith(kList)) out.push_back(entry);
        }
        return out;
    }
    // Looks for the id together with the separator, so an id that is only the beginning of another
    // one does not match. A missing tile gives a readable text, which makes the failed comparison
    // explain itself.
    QString tileSubtitle(const QString& id) const {
        for (OverlayNavTile* tile : panel->tiles()) {
            if (tile->fields().subtitle.startsWith(id + QStringLiteral(" \u00B7 "))) return tile->fields().subtitle;
        }
        return QStringLiteral("<no tile>");
    }
    // Opens a tool and waits for its details. Tests about overlapping or failing opens call the
    // panel directly, because this helper would wait for the reply and insist on success.
    void openTool(const QString& id) {
        panel->openTool(id);
        settle();
        ASSERT_EQ(panel->selectedId(), std::optional<QString>(id));
    }

    // Null until open() has run.
    CatalogLabPanel* panel = nullptr;
};

// The switch belongs to the backend, and the panel learns of it only through a connectivity
// refresh, so each change of the setting is followed by one.
TEST_F(CatalogLabTest, OffShowsOnlyTheOffHintAndSwitchingOffKeepsTheList) {
    open(false);
    EXPECT_EQ(panel->header()->fields().subtitle, QStringLiteral("Developer only"));
    EXPECT_EQ(panel->header()->fields().icon, Icon::scienceOutlined);
    EXPECT_TRUE(shown(panel->offHint()));
    EXPECT_EQ(panel->offHint()->fields().text, QString::fromUtf8(kCatalogLabOffHint));
    EXPECT_FALSE(shown(panel->gate()));
    EXPECT_FALSE(shown(panel->listView()));
    EXPECT_TRUE(labRequests().empty());

    server->settings().catalogLab.enabled = true;
    quillon::test::waitFor(container->read(connectivityControllerProvider).refresh());
    // Idle alone could be true before the load has begun, so the condition also waits for tools to
    // arrive.
    ASSERT_TRUE(waitUntil([&] { return !panel->busy() && !panel->apps().empty(); })) << "turning on lists the tools";
    EXPECT_TRUE(shown(panel->listView()));
    server->settings().catalogLab.enabled = false;
    quillon::test::waitFor(container->read(connectivityControllerProvider).refresh());
    EXPECT_TRUE(shown(panel->offHint()));
    EXPECT_FALSE(shown(panel->listView()));
    EXPECT_FALSE(panel->apps().empty()) << "the list is kept for when the lab turns on again";
    server->settings().catalogLab.enabled = true;
    quillon::test::waitFor(container->read(connectivityControllerProvider).refresh());
    // Checked without waiting for a load, so the list has to come from the tools that were kept.
    EXPECT_TRUE(shown(panel->listView()));
}

TEST_F(CatalogLabTest, WithoutACodeTheListShowsAtOnceWithItsCategories) {
    open();
    ASSERT_TRUE(panel->unlocked());
    EXPECT_TRUE(shown(panel->listView()));
    EXPECT_EQ(panel->header()->fields().subtitle, QStringLiteral("Fine-tune built-ins before shipping. Not for end users."));
    // The values are what gets sent and the options are what is shown; they run in parallel, and
    // only the entry for all categories differs between them.
    EXPECT_EQ(panel->categoryValues(), (QStringList{"all", "ask", "email", "meetings", "writing"}));
    EXPECT_EQ(panel->categoryField()->options(), (QStringList{"All", "ask", "email", "meetings", "writing"}));
    EXPECT_EQ(panel->categoryField()->currentText(), QStringLiteral("All"));
    ASSERT_EQ(panel->tiles().size(), panel->apps().size());
    EXPECT_EQ(panel->tiles().front()->fields().icon, Icon::tune);
    // The line is made of id and category, with the third part added only for a tool that is
    // switched off, as the next check shows by its absence.
    EXPECT_EQ(tileSubtitle(QStringLiteral("translate")), QStringLiteral("translate \u00B7 writing \u00B7 disabled"));
    EXPECT_EQ(tileSubtitle(QStringLiteral("summarize")), QStringLiteral("summarize \u00B7 writing"));
    const auto sent = labRequests();
    // Exactly one request: opening the panel must not load the list twice.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].request.headers.contains("X-Dev-Catalog-Code"));
    EXPECT_FALSE(sent[0].request.headers.contains("X-Vornik-Install")) << "the lab is the backend's, not an install's";
}

// The category list opens as the other drop-downs do: inside the panel, below its field, and
// stays there while the panel lays the field out anew: the first layout of a list opened at once
// (as the screenshot tool opens it), and a status line that appears above the list.
TEST_F(CatalogLabTest, TheCategoryListOpensBelowItsFieldAndStaysBesideIt) {
    // Compares the menu and its field in the frame's coordinates. The trace text says which of the
    // two calls failed, as both report the same lines.
    const auto expectBelowItsField = [&](const char* when) {
        SCOPED_TRACE(when);
        PanelDropDownField* field = panel->categoryField();
        PanelMenu* menu = field->menu();
        ASSERT_TRUE(menu->isOpen());
        EXPECT_FALSE(menu->isWindow());
        // Being a child of the frame is what ties the menu to the panel; it also means its
        // geometry is in frame coordinates, so the field has to be mapped to them.
        EXPECT_EQ(menu->parentWidget(), frame.get()) << "inside the panel";
        const QRect fieldBox(field->mapTo(frame.get(), QPoint(0, 0)), field->size());
        // QRect::bottom() is the last row inside the field, so the row below it is one further,
        // and the anchor gap follows from there.
        EXPECT_EQ(menu->geometry().top(), fieldBox.bottom() + 1 + PanelMenu::kAnchorGap) << "below its field";
        EXPECT_LE(menu->geometry().bottom(), frame->height());
    };
    // Hidden before the panel opens, so the menu below is opened while its field has not had its
    // first layout in a visible window. Showing the frame then moves the field, and the menu has
    // to follow.
    frame->hide();
    open();
    panel->categoryField()->openMenu();
    frame->show();
    processEventsFor(std::chrono::milliseconds(20));
    expectBelowItsField("opened before the first layout");

    // The failed reload is only a means to get a status line, which pushes the field down while
    // the menu is still open.
    server->script(ScriptRule::on("GET", kList).forNext(1).answer(Response::error(503, "down", "The catalog is down.")));
    panel->chooseCategory(QStringLiteral("writing"));
    settle();
    processEventsFor(std::chrono::milliseconds(20));
    // Without a message nothing would have moved and the last check would prove nothing.
    ASSERT_FALSE(panel->message().isEmpty());
    expectBelowItsField("a status line shown above the list");
}

// The attempts run in order on one panel, and the accepted code comes last because the gate is
// gone after it. Spaces around the code must not reach the backend.
TEST_F(CatalogLabTest, TheCodeEntryUnlocksOnlyWithTheBackendsYesAndSendsTheCodeTrimmed) {
    open(true, QStringLiteral("lab-42"));
    ASSERT_FALSE(panel->unlocked());
    EXPECT_TRUE(shown(panel->gate()));
    EXPECT_EQ(panel->codeField()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(panel->codeField()->inputMethodHints().testFlag(Qt::ImhSensitiveData));
    EXPECT_TRUE(panel->codeField()->inputMethodHints().testFlag(Qt::ImhNoPredictiveText));

    struct Attempt {
        const char* typed;
        bool unlocks;
        const char* message;
    };
    for (const Attempt& a : {Attempt{"", false, "Enter the catalog lab code."},
                             Attempt{"wrong", false, "That catalog lab code is not valid."},
                             Attempt{"  lab-42 ", true, ""}}) {
        panel->codeField()->setText(QString::fromUtf8(a.typed));
        panel->unlock();
        settle();
        EXPECT_EQ(panel->unlocked(), a.unlocks) << a.typed;
        EXPECT_EQ(panel->message(), QString::fromUtf8(a.message)) << a.typed;
        // The status line is there exactly when the attempt failed; success clears the earlier
        // message and hides the line.
        EXPECT_EQ(shown(panel->messageHint()), !a.unlocks) << a.typed;
        EXPECT_FALSE(panel->messageHint()->fields().isError) << "the status line is in the hint colour";
    }
    EXPECT_TRUE(shown(panel->listView()));
    EXPECT_FALSE(panel->apps().empty());
    std::vector<QByteArray> codes;
    for (const auto& entry : labRequests()) codes.push_back(entry.request.headers.value("X-Dev-Catalog-Code"));
    // A header that was not sent reads as an empty array, so the first entry is a request without
    // a code. The accepted code appears twice because the list is loaded with it straight after
    // the unlock.
    EXPECT_EQ(codes, (std::vector<QByteArray>{QByteArray(), "wrong", "lab-42", "lab-42"}))
        << "the unlock, then the list, each with the trimmed code";
}

// One journey through the whole editor. The widgets are checked along the way and the requests at
// the end, so an extra or missing call in any step shows up in the single comparison of the log.
TEST_F(CatalogLabTest, ListFilterOpenEditSaveResetExportAndBack) {
    open();
    // Marks where the journey starts, so the load made by open() is left out of the comparison and
    // later positions are counted from here.
    const std::size_t before = labRequests().size();
    panel->chooseCategory(QStringLiteral("writing"));
    settle();
    // The choices are rebuilt from the filtered reply, so only the chosen category and the entry
    // for all remain.
    EXPECT_EQ(panel->categoryField()->options(), (QStringList{"All", "writing"}));
    EXPECT_EQ(panel->categoryField()->currentText(), QStringLiteral("writing"));

    openTool(QStringLiteral("summarize"));
    EXPECT_TRUE(shown(panel->editorView()));
    EXPECT_EQ(panel->editorGroup()->fields().title, std::optional<QString>(QStringLiteral("summarize")));
    EXPECT_EQ(panel->nameField()->text(), QStringLiteral("Summarize"));
    EXPECT_EQ(panel->userPromptTemplateField()->toPlainText(), QStringLiteral("{text}"));
    EXPECT_EQ(panel->temperatureField()->text(), QStringLiteral("0.2"));
    EXPECT_EQ(panel->maxTokensField()->text(), QStringLiteral("1024"));
    EXPECT_TRUE(panel->toolEnabled());

    // The spaces and the line break are there to show that trimming happens in what is sent, while
    // the field keeps what was typed.
    panel->nameField()->setText(QStringLiteral("  Short summary  "));
    panel->descriptionField()->setPlainText(QStringLiteral("Shorter.\n"));
    panel->temperatureField()->setText(QStringLiteral(" 0.7 "));
    panel->maxTokensField()->setText(QStringLiteral("900"));
    panel->enabledSwitch()->click();
    EXPECT_FALSE(panel->toolEnabled());
    panel->save();
    // Checked before any event is handled, so save() has to set busy itself and not when the
    // request gets going. This is what keeps a second action from starting in between.
    EXPECT_TRUE(panel->busyBanner()->fields().visible);
    EXPECT_FALSE(panel->exportButton()->isEnabled());
    EXPECT_FALSE(panel->resetButton()->isEnabled());
    settle();
    EXPECT_EQ(panel->message(), QString::fromUtf8(kCatalogLabSavedMessage));
    EXPECT_EQ(panel->nameField()->text(), QStringLiteral("  Short summary  ")) << "the fields stay as typed";

    panel->reset();
    settle();
    EXPECT_EQ(panel->message(), QString::fromUtf8(kCatalogLabRestoredMessage));
    // Reset asks the backend for the tool again, so the fields show its values and the unsaved
    // typing is gone.
    EXPECT_EQ(panel->nameField()->text(), QStringLiteral("Summarize"));
    EXPECT_EQ(panel->temperatureField()->text(), QStringLiteral("0.2"));
    EXPECT_TRUE(panel->toolEnabled());

    // A known earlier content, so the comparison below cannot pass on text left over from another
    // test.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    panel->copyExport();
    settle();
    EXPECT_EQ(panel->message(), QString::fromUtf8(kCatalogLabExportedMessage));
    EXPECT_TRUE(panel->exportText().startsWith(QStringLiteral("CatalogApp(\n    id=\"summarize\"")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), panel->exportText());
    EXPECT_TRUE(shown(panel->exportLabel()));
    EXPECT_TRUE(panel->exportLabel()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));

    // Going back clears the selection and the export text and sends nothing, so the log ends with
    // the export.
    panel->backToListButton()->click();
    EXPECT_EQ(panel->selectedId(), std::nullopt);
    EXPECT_TRUE(panel->exportText().isEmpty());
    EXPECT_TRUE(shown(panel->listView()));

    const auto all = labRequests();
    std::vector<std::pair<QByteArray, QString>> calls;
    for (std::size_t i = before; i < all.size(); ++i) calls.emplace_back(all[i].request.method, all[i].request.target());
    // A save is a PUT and then a list load that keeps the chosen category; a reset is a POST and
    // then a fresh read of the tool.
    EXPECT_EQ(calls, (std::vector<std::pair<QByteArray, QString>>{
                         {"GET", "/api/v1/dev/catalog?category=writing"},
                         {"GET", "/api/v1/dev/catalog/summarize"},
                         {"PUT", "/api/v1/dev/catalog/summarize"},
                         {"GET", "/api/v1/dev/catalog?category=writing"},
                         {"POST", "/api/v1/dev/catalog/summarize/reset"},
                         {"GET", "/api/v1/dev/catalog/summarize"},
                         {"GET", "/api/v1/dev/catalog/summarize/export"},
                     }));
    // The third request of the journey, after the filtered list and the opened tool.
    const backend::LoggedRequest& put = all[before + 2];
    EXPECT_EQ(put.request.headers.value("Content-Type"), "application/json");
    const Json body = Json::parse(put.request.body.toStdString());
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items()) keys.push_back(key);
    // The keys are compared in the order they were sent, which is not alphabetical, so this relies
    // on Json keeping the order of insertion.
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "description", "system_instruction", "user_prompt_template",
                                              "temperature", "max_tokens", "enabled", "options"}));
    EXPECT_EQ(body["name"], "Short summary");
    EXPECT_EQ(body["description"], "Shorter.");
    // The type matters as well as the value: the temperature must go out as a JSON number and not
    // as the text from the field, and the token limit as an integer.
    EXPECT_TRUE(body["temperature"].is_number_float());
    EXPECT_DOUBLE_EQ(body["temperature"].get<double>(), 0.7);
    EXPECT_TRUE(body["max_tokens"].is_number_integer());
    EXPECT_EQ(body["max_tokens"], 900);
    EXPECT_EQ(body["enabled"], false);
    ASSERT_EQ(body["options"].size(), 1u) << "options go back exactly as loaded";
    EXPECT_EQ(body["options"][0]["name"], "length");
    // The fifth request is the reset; it carries an empty JSON object and not an empty body.
    EXPECT_EQ(Json::parse(all[before + 4].request.body.toStdString()), Json::object());
}

TEST_F(CatalogLabTest, TheCategoryIsSentAsOneEncodedQueryValue) {
    // Of the three elements only the first is an object; the text and the number stand for damaged
    // entries that must not stop the list from loading.
    server->script(ScriptRule::on("GET", kList).answer(Response::json(
        {{"apps", Json::array({{{"id", "odd"}, {"name", "Odd"}, {"category", "a&b c/d"}}, "skipped", 7})}})));
    open();
    ASSERT_EQ(panel->apps().size(), 1u) << "elements that are not objects are skipped";
    // The entry for all categories is sorted in with the rest and not put first: both begin with
    // a, and the ampersand comes before the letter l.
    EXPECT_EQ(panel->categoryValues(), (QStringList{"a&b c/d", "all"})) << "sorted by character code";
    panel->chooseCategory(QStringLiteral("a&b c/d"));
    settle();
    // The ampersand becomes %26, the space %20 and the slash %2F. Sent as it is, the ampersand
    // would end the value and start a second parameter.
    EXPECT_EQ(labRequests().back().request.target(), QStringLiteral("/api/v1/dev/catalog?category=a%26b%20c%2Fd"));
}

// Numbers as the editor saves them: empty means the default, anything else must be a plain number.
struct NumberCase {
    const char* text;
    // An empty optional means the text is refused, which the editor turns into a message.
    std::optional<double> temperature;
    std::optional<long long> maxTokens;
};

class CatalogLabNumbers : public ::testing::TestWithParam<NumberCase> {};

// The same text goes through both readers, since some texts are valid for one and not for the
// other.
TEST_P(CatalogLabNumbers, ReadsOnlyPlainNumbers) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(catalogLabTemperature(QString::fromUtf8(c.text)), c.temperature) << c.text;
    EXPECT_EQ(catalogLabMaxTokens(QString::fromUtf8(c.text)), c.maxTokens) << c.text;
}

// 2048.5 is a temperature but no token count. The text of 23 nines still fits a double, where it
// rounds to the same value as 1e23, but is far beyond a long long, so the token limit must refuse
// it and not wrap. The words nan and inf and the exponent form are refused although common number
// parsers take them.
INSTANTIATE_TEST_SUITE_P(Texts, CatalogLabNumbers,
                         ::testing::Values(NumberCase{"", 0.2, 1024}, NumberCase{"   ", 0.2, 1024},
                                           NumberCase{" 0.7 ", 0.7, std::nullopt}, NumberCase{"2048", 2048.0, 2048},
                                           NumberCase{"2048.5", 2048.5, std::nullopt},
                                           NumberCase{"0,7", std::nullopt, std::nullopt},
                                           NumberCase{"abc", std::nullopt, std::nullopt},
                                           NumberCase{"nan", std::nullopt, std::nullopt},
                                           NumberCase{"inf", std::nullopt, std::nullopt},
                                           NumberCase{"1e3", std::nullopt, std::nullopt},
                                           NumberCase{"99999999999999999999999", 1e23, std::nullopt}));

TEST_F(CatalogLabTest, ANumberThatIsNotOneStopsTheSaveWithAMessage) {
    open();
    openTool(QStringLiteral("ask_ai"));
    struct Field {
        QLineEdit* field;
        const char* text;
        const char* message;
    };
    // Both fields are set to good values at the start of a round, so the message can only come
    // from the one that is then spoiled.
    for (const Field& f : {Field{panel->temperatureField(), "warm", kCatalogLabBadTemperatureMessage},
                           Field{panel->maxTokensField(), "2048.5", kCatalogLabBadMaxTokensMessage}}) {
        panel->temperatureField()->setText(QStringLiteral("0.2"));
        panel->maxTokensField()->setText(QStringLiteral("1024"));
        f.field->setText(QString::fromUtf8(f.text));
        panel->save();
        // Checked without waiting: the fields are read before anything is sent, so a refused save
        // does not even begin.
        EXPECT_FALSE(panel->busy());
        EXPECT_EQ(panel->message(), QString::fromUtf8(f.message));
        EXPECT_EQ(f.field->text(), QString::fromUtf8(f.text)) << "the input survives";
    }
    EXPECT_TRUE(server->log().withPath(QStringLiteral("/api/v1/dev/catalog/ask_ai")).size() == 1u)
        << "only the open, no PUT";

    // Empty fields are not an error; they are sent as the defaults 0.2 and 1024, not left out.
    panel->temperatureField()->clear();
    panel->maxTokensField()->clear();
    panel->save();
    settle();
    // The last request is the list load that follows a save, so the PUT is the one before it.
    const Json body = Json::parse(labRequests()[labRequests().size() - 2].request.body.toStdString());
    EXPECT_DOUBLE_EQ(body["temperature"].get<double>(), 0.2);
    EXPECT_EQ(body["max_tokens"], 1024);
}

// Two operations overlap and the older one answers last. Its reply must neither replace what the
// newer one showed nor change the busy state.
TEST_F(CatalogLabTest, TheLatestStartedOperationWins) {
    open();
    // The first tool's detail and the first filtered list come back last.
    server->script(ScriptRule::on("GET", QStringLiteral("/api/v1/dev/catalog/summarize"))
                       .forNext(1)
                       .deliver(Delivery().withHeadDelay(std::chrono::milliseconds(300))));
    // Called on the panel directly, because the fixture's openTool() would wait for the first
    // reply and there would be no overlap.
    panel->openTool(QStringLiteral("summarize"));
    panel->openTool(QStringLiteral("ask_ai"));
    settle();
    // Longer than the 300 ms delay, so the late reply has its chance to do harm before the checks.
    processEventsFor(std::chrono::milliseconds(500));
    // Makes sure the delayed exchange is really over, finished or given up; otherwise the checks
    // could pass just because the reply was still on its way.
    ASSERT_TRUE(waitUntil([&] { return server->log().withPath(QStringLiteral("/api/v1/dev/catalog/summarize")).size() == 1u &&
                                        server->log().withPath(QStringLiteral("/api/v1/dev/catalog/summarize"))[0].end !=
                                            backend::ExchangeEnd::open; }));
    processEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(panel->selectedId(), std::optional<QString>(QStringLiteral("ask_ai")));
    EXPECT_EQ(panel->nameField()->text(), QStringLiteral("Ask AI"));
    EXPECT_FALSE(panel->busy());

    panel->backToList();
    server->script(ScriptRule::on("GET", kList).forNext(1).deliver(Delivery().withHeadDelay(std::chrono::milliseconds(300))));
    panel->chooseCategory(QStringLiteral("email"));
    panel->chooseCategory(QStringLiteral("meetings"));
    settle();
    processEventsFor(std::chrono::milliseconds(500));
    EXPECT_EQ(panel->category(), QStringLiteral("meetings"));
    // The loop below would pass on an empty list without checking anything.
    ASSERT_FALSE(panel->apps().empty());
    for (const Json& app : panel->apps()) EXPECT_EQ(app["category"], "meetings");
}

TEST_F(CatalogLabTest, AResetWhoseReopenFailsClosesTheEditorWithBothTexts) {
    open();
    openTool(QStringLiteral("summarize"));
    // Stands for an edit that must not outlive the reset.
    panel->nameField()->setText(QStringLiteral("Edited"));
    // Scripted only after the tool is open, so the error meets the read that follows the reset and
    // not the first one. The reset itself succeeds.
    server->script(ScriptRule::on("GET", QStringLiteral("/api/v1/dev/catalog/summarize"))
                       .forNext(1)
                       .answer(Response::error(500, "boom", "Reopen broke.")));
    panel->reset();
    settle();
    EXPECT_EQ(panel->selectedId(), std::nullopt) << "the stale edit cannot be saved back over the reset";
    EXPECT_TRUE(shown(panel->listView()));
    // The reset did happen and only the read failed, so the two texts are joined, success first.
    EXPECT_EQ(panel->message(), QStringLiteral("Restored from the Python catalog. Reopen broke."));
}

TEST_F(CatalogLabTest, AnEmptyExportLeavesTheClipboardAlone) {
    open();
    openTool(QStringLiteral("summarize"));
    // One reply lacks the text altogether and the other has it empty; both count as nothing to
    // copy.
    for (const Json& reply : {Json{{"id", "summarize"}}, Json{{"id", "summarize"}, {"catalog_text", ""}}}) {
        // Set again in each round, so the second reply is tested on its own.
        QGuiApplication::clipboard()->setText(QStringLiteral("the user's own text"));
        server->script(ScriptRule::on("GET", QStringLiteral("/api/v1/dev/catalog/summarize/export"))
                           .forNext(1)
                           .answer(Response::json(reply)));
        panel->copyExport();
        settle();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's own text")) << reply.dump();
        EXPECT_EQ(panel->message(), QString::fromUtf8(kCatalogLabEmptyExportMessage));
        EXPECT_FALSE(shown(panel->exportLabel()));
    }
}

// The three failures follow one another in the same editor, so the typed name has to survive all
// of them, and the panel must be usable again after each.
TEST_F(CatalogLabTest, FailuresEndBusyAndKeepWhatWasShown) {
    open();
    openTool(QStringLiteral("summarize"));
    panel->nameField()->setText(QStringLiteral("Edited"));
    struct Failure {
        QByteArray method;
        Response reply;
        std::function<void()> act;
        // Empty for the last case: valid JSON that is not an object changes nothing and shows no
        // message.
        QString message;
    };
    for (const Failure& f :
         {Failure{"PUT", Response::error(500, "boom", "Save broke."), [&] { panel->save(); }, "Save broke."},
          Failure{"GET", Response::bytes(200, "not json", "application/json"),
                  [&] { panel->openTool(QStringLiteral("summarize")); }, QString::fromUtf8(kUnreadableReplyMessage)},
          Failure{"GET", Response::json(Json::array({1, 2})), [&] { panel->openTool(QStringLiteral("summarize")); },
                  QString()}}) {
        // The rule has to be in place before the action, and it covers one request only, so it
        // cannot spill over into the next case.
        server->script(
            ScriptRule::on(f.method, QStringLiteral("/api/v1/dev/catalog/summarize")).forNext(1).answer(f.reply));
        f.act();
        settle();
        EXPECT_EQ(panel->message(), f.message);
        EXPECT_EQ(panel->selectedId(), std::optional<QString>(QStringLiteral("summarize")));
        EXPECT_EQ(panel->nameField()->text(), QStringLiteral("Edited")) << "a failure or a non-object sets no field";
        EXPECT_TRUE(panel->resetButton()->isEnabled());
    }
    // A refresh tells the panel about the backend again; that must not make it fill the fields
    // anew over the edit.
    quillon::test::waitFor(container->read(connectivityControllerProvider).refresh());
    EXPECT_EQ(panel->nameField()->text(), QStringLiteral("Edited")) << "a connectivity update sets no field";
}

// After a save the list is loaded again and the open tool is looked up in it. Here the reply has a
// text where the list should be, which reads as no tools, so the tool is gone and the editor
// closes. The save went through, so its message stays.
TEST_F(CatalogLabTest, AToolThatLeavesTheListAfterASaveClosesTheEditor) {
    open();
    openTool(QStringLiteral("summarize"));
    server->script(ScriptRule::on("GET", kList).forNext(1).answer(Response::json({{"apps", "not a list"}})));
    panel->save();
    settle();
    EXPECT_EQ(panel->selectedId(), std::nullopt);
    EXPECT_TRUE(panel->apps().empty());
    EXPECT_TRUE(shown(panel->listView()));
    EXPECT_EQ(panel->message(), QString::fromUtf8(kCatalogLabSavedMessage));
}

// An id becomes part of the request path. A single or double dot would be taken as a step within
// the path and lead to another address, so both are treated like a missing id.
TEST_F(CatalogLabTest, AToolWithoutAUsableIdSendsNothing) {
    server->script(ScriptRule::on("GET", kList).answer(Response::json(
        {{"apps", Json::array({{{"name", "No id"}}, {{"id", "."}}, {{"id", ".."}, {"enabled", false}}})}})));
    open();
    // The tools are still listed, since only opening them needs the id.
    ASSERT_EQ(panel->tiles().size(), 3u);
    EXPECT_EQ(panel->tiles()[0]->fields().title, QStringLiteral("No id"));
    EXPECT_EQ(panel->categoryValues(), (QStringList{"all", "writing"})) << "no category reads as writing";
    const std::size_t before = labRequests().size();
    for (OverlayNavTile* tile : panel->tiles()) {
        // Runs the tile's own action, and the message is expected at once, without a wait, because
        // no request is involved.
        tile->fields().onTap();
        EXPECT_EQ(panel->message(), QString::fromUtf8(kCatalogLabNoUsableIdMessage));
    }
    // Leaves time for a request to show up in the log, so that an unchanged count means none was
    // sent.
    processEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(labRequests().size(), before);
    EXPECT_EQ(panel->selectedId(), std::nullopt);
}

}  // namespace
}  // namespace quillon::test
