// The root's choice of panel (one case per row of the table) and journeys through the real root
// on the shell controller, the fake window host and selection service and the stand-in backend.
#include "app/features/floating_ui/widgets/workspaces/office/office_assistant_panel.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_apps_panel.h"
#include "app/features/floating_ui/models/floating_metrics.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/notice_service.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/notice_area.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/shell/ask_text_holder.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel_choice.h"
#include "app/features/floating_ui/widgets/shell/floating_menu.h"
#include "app/features/floating_ui/widgets/shell/placeholder_workspace.h"
#include "app/features/floating_ui/widgets/shell/selection_workbench.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_workspace.h"
#include "app/features/research_projects/research_projects_state.h"
#include "tests/app/features/floating_ui/shell/shell_fixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace quillon::test {
namespace {

using C = AssistantCategory;
using M = FloatingUiMode;

// Feeds both the input states and the expected arguments, so the rows compare like with like. The
// window title and process name also matter: the presentations row expects them joined as "Inbox
// (outlook.exe)".
SelectionContext sampleContext() {
    return SelectionContext::fromMap({{"text", "Dear team, please reply"},
                                      {"windowTitle", "Inbox"},
                                      {"processName", "outlook.exe"},
                                      {"appKind", "outlook"}});
}

// Builds a row's input by applying one set of changes to a default shell state. With the default
// arguments, the result has a captured selection, no category and an empty tool id; withContext =
// false leaves the session as a default state has it.
FloatingShellState stateOf(M mode, std::optional<C> category = std::nullopt, const char* tool = "",
                           bool withContext = true) {
    FloatingShellState::Changes changes{.mode = mode, .selectedCategory = category, .contextToolId = QString::fromUtf8(tool)};
    if (withContext) {
        // Phase and context are set together, so the state looks like the end of a successful
        // capture rather than a context with no capture behind it.
        changes.session = SelectionSession().copyWith({.phase = SelectionPhase::captured, .context = sampleContext()});
    }
    // The list is set whatever the mode, yet only the menu and palette rows expect it in their
    // arguments. The others thereby check that it is not passed on. Its id "p1" is also the tool
    // of the personalApps row.
    changes.personalApps = std::vector<PersonalAppSummary>{{QStringLiteral("p1"), QStringLiteral("Mine"), true}};
    return FloatingShellState().copyWith(changes);
}

// One line of the table: an input state and the view, key and arguments it must give. The name
// becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
struct RowCase {
    const char* name;
    FloatingShellState state;
    PanelKind kind;
    // No key and a key with an empty tool part are different results: the settings row expects
    // std::nullopt, while the review row, opened without a tool, expects "review-".
    std::optional<QString> key;
    // The arguments that matter for the row; the rest keep their defaults.
    std::function<void(PanelArguments&)> expect;
};

// The starting point for the workbench rows, which then change only what differs. It fills in the
// sample text, so a row whose panel gets no text has to clear it again.
PanelArguments workbenchArgs(C category, const QString& title) {
    return {.back = PanelBack::menu,
            .category = category,
            .text = sampleContext().text(),
            .title = title};
}

// Builds the table in two groups: modes that choose a view by themselves, then the
// selectionWorkbench mode, where the category decides. Documents, presentations, the office panel
// and the general workbench have two rows each, so 24 rows cover 20 views.
std::vector<RowCase> rowCases() {
    const QString text = sampleContext().text();
    // Must equal the list that stateOf puts into the state, or the menu and palette rows fail.
    const auto apps = std::vector<PersonalAppSummary>{{QStringLiteral("p1"), QStringLiteral("Mine"), true}};
    // The row lambdas copy this helper and setTool through [=]. They run long after this function
    // has returned, so capturing by reference would leave them dangling.
    const auto label = [](C c) { return categoryLabel(c); };
    const auto setTool = [](PanelArguments& a, const char* tool) { a.toolId = QString::fromUtf8(tool); };
    std::vector<RowCase> cases = {
        {"collapsed", stateOf(M::collapsed), PanelKind::nothing, std::nullopt, [](PanelArguments&) {}},
        {"menu", stateOf(M::expanded), PanelKind::floatingMenu, std::nullopt,
         [apps](PanelArguments& a) {
             a.context = sampleContext();
             a.personalApps = apps;
             a.title = FloatingMenu::kTitle;
         }},
        {"palette", stateOf(M::commandPalette), PanelKind::commandPalette, std::nullopt,
         [apps](PanelArguments& a) {
             a.back = PanelBack::menu;
             a.context = sampleContext();
             a.personalApps = apps;
             a.title = QStringLiteral("Ask Quillon");
         }},
        {"researchProjects", stateOf(M::researchProjects), PanelKind::researchProjectsWorkspace, std::nullopt,
         [](PanelArguments& a) {
             a.back = PanelBack::menu;
             a.title = QStringLiteral("Research Projects");
         }},
        {"noteTaker", stateOf(M::meetingNotetaker), PanelKind::meetingWorkspace, std::nullopt,
         [](PanelArguments& a) {
             a.back = PanelBack::menu;
             // The note taker is the one row that expects the collapse flag; elsewhere the final
             // comparison requires it to keep its default.
             a.withCollapse = true;
             a.title = QStringLiteral("Meeting Notetaker");
         }},
        {"personalApps", stateOf(M::personalApps, std::nullopt, "p1"), PanelKind::personalAppsPanel,
         QStringLiteral("personal-p1"),
         [](PanelArguments& a) {
             // The tool id reaches the panel unchanged as "p1", while the key puts "personal-" in
             // front of it, so two personal apps never share a view.
             a.back = PanelBack::menu;
             a.toolId = QStringLiteral("p1");
             a.context = sampleContext();
             a.title = QStringLiteral("Personal apps");
         }},
        {"settings", stateOf(M::settings), PanelKind::settingsPanel, std::nullopt,
         [](PanelArguments& a) {
             a.back = PanelBack::menu;
             a.title = QStringLiteral("Settings");
         }},
        {"catalogLab", stateOf(M::catalogLab), PanelKind::catalogLabPanel, std::nullopt,
         [](PanelArguments& a) {
             // The catalog lab and the usage meter go back to the settings; the other rows that
             // set a way back return to the menu.
             a.back = PanelBack::settings;
             a.title = QStringLiteral("Catalog lab");
         }},
        {"usageMeter", stateOf(M::usageMeter), PanelKind::usageMeterPanel, std::nullopt,
         [](PanelArguments& a) {
             a.back = PanelBack::settings;
             a.title = QStringLiteral("Usage meter");
         }},
        {"documentsReader", stateOf(M::selectionWorkbench, C::documents, "ask_document"), PanelKind::documentWorkspace,
         QStringLiteral("documents-ask_document"),
         [=](PanelArguments& a) {
             // The key keeps the tool that was asked for, but the arguments are translated:
             // ask_document becomes segment "read" with action "ask", and the tool id becomes
             // qx_evidence_table_builder. The captured text is not passed on, although the state
             // holds one.
             a = workbenchArgs(C::documents, label(C::documents));
             a.text.clear();
             a.segment = QStringLiteral("read");
             a.action = QStringLiteral("ask");
             setTool(a, "qx_evidence_table_builder");
         }},
        {"documentsLiterature", stateOf(M::selectionWorkbench, C::documents, "qx_gap_finder"),
         PanelKind::documentWorkspace, QStringLiteral("documents-qx_gap_finder"),
         [=](PanelArguments& a) {
             // Here the requested tool is kept as the tool id and selects the "literature" segment
             // with action "summarise". Together with the row above it shows that the tool, not
             // the category alone, picks the segment.
             a = workbenchArgs(C::documents, label(C::documents));
             a.text.clear();
             a.segment = QStringLiteral("literature");
             a.action = QStringLiteral("summarise");
             setTool(a, "qx_gap_finder");
         }},
        {"design", stateOf(M::selectionWorkbench, C::researchDesign, "summarize"), PanelKind::designWorkspace,
         QStringLiteral("design-summarize"),
         [=](PanelArguments& a) {
             // "summarize" is replaced by qx_bias_validity_checker in the arguments, yet the key
             // stays "design-summarize". Key and tool id must therefore not be derived from each
             // other.
             a = workbenchArgs(C::researchDesign, label(C::researchDesign));
             setTool(a, "qx_bias_validity_checker");
         }},
        {"review", stateOf(M::selectionWorkbench, C::documentReview), PanelKind::documentReviewWorkspace,
         QStringLiteral("review-"),
         [=](PanelArguments& a) {
             // Opened without a tool, the panel still gets a tool id, while the key ends in an
             // empty tool part.
             a = workbenchArgs(C::documentReview, label(C::documentReview));
             setTool(a, "qx_manuscript_reviewer");
         }},
        {"grants", stateOf(M::selectionWorkbench, C::grants, "qx_budget_builder"), PanelKind::grantsWorkspace,
         QStringLiteral("grants-qx_budget_builder"),
         [=](PanelArguments& a) {
             // A tool that the grants panel is given as qx_budget_builder passes through
             // unchanged, in both the key and the arguments.
             a = workbenchArgs(C::grants, label(C::grants));
             setTool(a, "qx_budget_builder");
         }},
        {"comms", stateOf(M::selectionWorkbench, C::researchComms), PanelKind::commsWorkspace, QStringLiteral("comms-"),
         [=](PanelArguments& a) {
             a = workbenchArgs(C::researchComms, label(C::researchComms));
             setTool(a, "qx_conference_abstract_writer");
         }},
        {"data", stateOf(M::selectionWorkbench, C::data, "table_clean"), PanelKind::dataWorkspace,
         QStringLiteral("data-table_clean"),
         [=](PanelArguments& a) {
             // Like the documents rows, the data panel is given no selected text; its tool id
             // passes through as it came.
             a = workbenchArgs(C::data, label(C::data));
             a.text.clear();
             setTool(a, "table_clean");
         }},
        {"tasks", stateOf(M::selectionWorkbench, C::tasks, "x"), PanelKind::taskExtractorPanel, std::nullopt,
         [=](PanelArguments& a) { a = workbenchArgs(C::tasks, label(C::tasks)); }},
        {"presentations", stateOf(M::selectionWorkbench, C::presentations), PanelKind::presentationStudioPanel,
         QStringLiteral("presentations-"),
         [=](PanelArguments& a) {
             a = workbenchArgs(C::presentations, label(C::presentations));
             // Made from the sample context's window title "Inbox" and process name "outlook.exe".
             // The next row has no context and so expects the label at its default.
             a.sourceLabel = QStringLiteral("Inbox (outlook.exe)");
         }},
        {"presentationsWithoutContext", stateOf(M::selectionWorkbench, C::presentations, "", false),
         PanelKind::presentationStudioPanel, QStringLiteral("presentations-"),
         [=](PanelArguments& a) {
             a = workbenchArgs(C::presentations, label(C::presentations));
             a.text.clear();
         }},
        {"email", stateOf(M::selectionWorkbench, C::email, "email_reply"), PanelKind::officeAssistantPanel,
         QStringLiteral("AssistantCategory.email-email_reply"),
         [=](PanelArguments& a) {
             // The office panel serves email and meetings alike, so its key carries the category
             // as well as the tool. Without that, switching between the two with no tool set would
             // give the same key and keep the old view.
             a = workbenchArgs(C::email, label(C::email));
             setTool(a, "email_reply");
         }},
        {"meetings", stateOf(M::selectionWorkbench, C::meetings), PanelKind::officeAssistantPanel,
         QStringLiteral("AssistantCategory.meetings-"),
         [=](PanelArguments& a) { a = workbenchArgs(C::meetings, label(C::meetings)); }},
        {"writing", stateOf(M::selectionWorkbench, C::writing), PanelKind::writingPreview, std::nullopt,
         [=](PanelArguments& a) { a = workbenchArgs(C::writing, label(C::writing)); }},
        {"askAi", stateOf(M::selectionWorkbench, C::askAi), PanelKind::selectionWorkbench, std::nullopt,
         [=](PanelArguments& a) { a = workbenchArgs(C::askAi, label(C::askAi)); }},
        {"noCategory", stateOf(M::selectionWorkbench), PanelKind::selectionWorkbench, std::nullopt,
         [=](PanelArguments& a) {
             // With no category the view and title are those of askAi, but the category argument
             // stays unset instead of being filled in with askAi.
             a = workbenchArgs(C::askAi, label(C::askAi));
             a.category.reset();
         }},
    };
    return cases;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RowCase. A failing row is then reported by its name rather than as a dump of bytes.
void PrintTo(const RowCase& c, std::ostream* out) { *out << c.name; }

class PanelForTest : public ::testing::TestWithParam<RowCase> {};

// Expected arguments start from their defaults and the row changes only what it names. The
// comparisons field by field tell which argument is wrong; the last one compares the whole struct.
TEST_P(PanelForTest, GivesTheRowsViewKeyAndArguments) {
    const RowCase& c = GetParam();
    const FloatingAssistantPanelChoice choice = panelFor(c.state);
    // Comparing names instead of enum values makes a failure readable. The std::string on one side
    // makes it a comparison of characters, not of pointers.
    EXPECT_EQ(panelKindName(choice.kind), std::string(panelKindName(c.kind)));
    EXPECT_EQ(choice.key, c.key);
    PanelArguments expected;
    c.expect(expected);
    EXPECT_EQ(choice.arguments.back, expected.back);
    EXPECT_EQ(choice.arguments.toolId, expected.toolId);
    EXPECT_EQ(choice.arguments.text, expected.text);
    EXPECT_EQ(choice.arguments.segment, expected.segment);
    EXPECT_EQ(choice.arguments.action, expected.action);
    EXPECT_EQ(choice.arguments.sourceLabel, expected.sourceLabel);
    EXPECT_EQ(choice.arguments.title, expected.title);
    EXPECT_EQ(choice.arguments.withCollapse, expected.withCollapse);
    EXPECT_EQ(choice.arguments.category, expected.category);
    // Catches the fields not compared one by one above, such as the context, the personal apps and
    // the failure message.
    EXPECT_TRUE(choice.arguments == expected) << "no other argument set";
}

INSTANTIATE_TEST_SUITE_P(Rows, PanelForTest, ::testing::ValuesIn(rowCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PanelRowsTest, EveryViewHasOneRowInTheTablesOrder) {
    std::vector<PanelKind> kinds;
    for (const PanelRow& row : panelRows()) kinds.push_back(row.kind);
    // Counts the rows, so adding or removing a view means changing this number along with the
    // table.
    EXPECT_EQ(kinds.size(), 20u);
    EXPECT_EQ(kinds.front(), PanelKind::nothing);
    EXPECT_EQ(kinds.back(), PanelKind::selectionWorkbench) << "the general workbench is tried last";
    for (const PanelRow& row : panelRows()) {
        // The row for nothing is exempt because a collapsed shell has no view to build. The other
        // rows need a callable build function.
        if (row.kind != PanelKind::nothing) {
            EXPECT_TRUE(static_cast<bool>(row.build)) << panelKindName(row.kind);
        }
    }
}

// Four cases differ from each other in one input: a timeout with a message shows it, while a
// cancel, a failure that still has text and an empty message each give std::nullopt, not an empty
// string.
TEST(PanelRowsTest, TheMenusFailureComesOnlyFromAFailureWithoutTextThatWasNotACancel) {
    const auto failed = [](const char* code, const char* message, bool withText) {
        SelectionSession::Changes changes{.phase = SelectionPhase::failed,
                                          .errorCode = QString::fromUtf8(code),
                                          .errorMessage = QString::fromUtf8(message)};
        // A failed session can still hold a context; in that case the menu has a selection to show
        // and the failure is left out.
        if (withText) changes.context = sampleContext();
        return FloatingShellState().copyWith(
            {.mode = M::expanded, .session = SelectionSession().copyWith(changes)});
    };
    EXPECT_EQ(panelFor(failed("capture_timeout", "Timed out.", false)).arguments.failure, QStringLiteral("Timed out."));
    EXPECT_EQ(panelFor(failed("cancelled", "Cancelled.", false)).arguments.failure, std::nullopt);
    EXPECT_EQ(panelFor(failed("capture_timeout", "Timed out.", true)).arguments.failure, std::nullopt);
    EXPECT_EQ(panelFor(failed("capture_timeout", "", false)).arguments.failure, std::nullopt);
}

// --- Journeys through the real root ---

class AssistantRootTest : public ShellTest {
protected:
    // Brings up the shell first, since the root is built on its container and sized from its
    // layout, which must already be there to be dereferenced. It returns after the first window
    // region has reached the host, so a test starts from a root that has been laid out.
    void startRoot() {
        start();
        root = std::make_unique<FloatingAssistant>(*container);
        root->resize(shell().state().layout()->windowSize.toSize());
        root->show();
        ASSERT_TRUE(eventually([&] { return !host->regionUpdates().empty(); }));
        settleFrames();
    }
    // The root holds on to the container it was built with, so it goes before the base class takes
    // the shell down.
    void TearDown() override {
        root.reset();
        ShellTest::TearDown();
    }
    // Runs the event loop for 30 ms. It is for work with no condition to wait on, above all for
    // checks that something did not change; where a result can be awaited, the tests use
    // eventually.
    void settleFrames() { processEventsFor(std::chrono::milliseconds(30)); }

    // Gives null when there is no panel, no content or content of another type, so it can be
    // polled while views are being exchanged. T has to be a QObject class with its own meta-object
    // for the cast to tell types apart.
    template <typename T>
    T* contentAs() const {
        return root->panel() ? qobject_cast<T*>(root->panel()->content()) : nullptr;
    }
    // Looked up anew on each call, because the content may be replaced when the state changes.
    // Keeping the pointer across a change of mode could leave it dangling.
    FloatingMenu* menu() const { return contentAs<FloatingMenu>(); }
    // The state can change before the widgets follow, so both are required. It does not tell which
    // view is the content; tests that go on to use the menu or a workspace ask for that type as
    // well.
    bool shows(M mode) const {
        return shell().state().mode() == mode && root->panel() && root->panel()->isVisible() &&
               root->panel()->content() != nullptr;
    }
    // The const shows() needs a const way to the controller. Declaring this overload hides the one
    // in ShellTest, which the using declaration below brings back for calls that change the shell.
    const FloatingShellController& shell() const { return *controller; }
    using ShellTest::shell;

    // Seeds the user's own tools on the stand-in and has the shell read them.
    void seedPersonalApps(std::vector<std::pair<const char*, bool>> apps) {
        // Each request is settled before the next is sent, so the tools are created in the order
        // given. A caller relies on that when it picks a tool by its index.
        for (const auto& [name, enabled] : apps) {
            Json body{{"name", name}, {"enabled", enabled}};
            auto request =
                container->read(apiClientProvider).personalApi("/api/v1/personal-apps?user_id=local", "POST", body);
            ASSERT_TRUE(settle(std::move(request)).has_value());
        }
        // The requests above go straight to the backend and do not touch the shell, whose list
        // changes only once it is read again.
        settle(shell().refreshPersonalApps());
    }

    std::unique_ptr<FloatingAssistant> root;
};

TEST_F(AssistantRootTest, TheShortcutOnAnEmailOpensTheMenuWithTheLineAndTheEmailTools) {
    startRoot();
    // Set before the shortcut is sent, because the shortcut starts the capture that will use this
    // outcome.
    selection->setCaptureOutcome(SelectionOutcome::success(SelectionContext::fromMap(
        {{"text", "Hi Sam,\n\n  could you   send the draft?"}, {"appKind", "outlook"}, {"windowTitle", "Inbox - Outlook"}})));
    host->emitHotkey();
    // The menu may open before the capture is done, so the wait also asks for a context in the
    // session. Otherwise the selection line could be read too early.
    ASSERT_TRUE(eventually([&] { return shows(M::expanded) && menu() && shell().state().session().context(); }));
    settleFrames();
    ASSERT_NE(menu(), nullptr);
    // Line breaks and runs of spaces each shrink to a single space: "Hi Sam,\n\n  could you
    // send" becomes "Hi Sam, could you send".
    EXPECT_EQ(menu()->selectionLine()->text(), QStringLiteral("Hi Sam, could you send the draft?"));
    QStringList chips;
    for (const Chip* chip : menu()->recommendedChips()) chips << chip->fields().label;
    // The order is part of the check: the click below takes index 1, "Reply", and expects the
    // email category.
    EXPECT_EQ(chips, (QStringList{QStringLiteral("Academic Polish"), QStringLiteral("Reply"),
                                  QStringLiteral("Clarity Improver")}));

    // A recommended chip opens its category's workbench.
    menu()->recommendedChips()[1]->click();
    ASSERT_TRUE(eventually([&] { return shows(M::selectionWorkbench); }));
    EXPECT_EQ(shell().state().selectedCategory(), C::email);
    EXPECT_NE(qobject_cast<OfficeAssistantPanel*>(root->panel()->content()), nullptr);
}

TEST_F(AssistantRootTest, AFailedCaptureShowsItsMessageAsTheMenusErrorLine) {
    startRoot();
    selection->setCaptureOutcome(SelectionOutcome::fail(QStringLiteral("unsupported_platform"),
                                                        QStringLiteral("Selection capture needs the Windows host.")));
    host->emitHotkey();
    // Waits for the hint itself and not just the failed phase, since the menu is updated after the
    // state. isVisibleTo asks whether the hint would show within the menu, apart from the state of
    // the windows around it.
    ASSERT_TRUE(eventually([&] {
        return shows(M::expanded) && shell().state().session().phase() == SelectionPhase::failed && menu() &&
               menu()->failureHint()->isVisibleTo(menu());
    }));
    EXPECT_EQ(menu()->failureHint()->fields().text, QStringLiteral("Selection capture needs the Windows host."));
    EXPECT_TRUE(menu()->failureHint()->fields().isError);
    EXPECT_FALSE(menu()->selectionLine()->isVisibleTo(menu()));
}

TEST_F(AssistantRootTest, PersonalChipsOpenThePanelKeyedByTheirIdAndANumericIdKeepsTheList) {
    startRoot();
    seedPersonalApps({{"Off tool", false}, {"Lab notes", true}});
    shell().expand();
    // Two tools were seeded but one chip is expected, as the disabled "Off tool" gets none.
    ASSERT_TRUE(eventually([&] { return shows(M::expanded) && menu() && menu()->personalChips().size() == 1; }));
    EXPECT_EQ(menu()->personalChips()[0]->fields().label, QStringLiteral("Lab notes"));
    // The state keeps disabled tools too, so "Lab notes" is at index 1 there but at index 0 among
    // the chips. The id comes from the backend and has to be read, not assumed.
    const QString id = shell().state().personalApps().at(1).id;

    // A list with a numeric id is damaged: the list stays as it was.
    server->script(ScriptRule::on("GET", QStringLiteral("/api/v1/personal-apps"))
                       .forNext(1)
                       .answer(Response::json(Json{{"apps", Json::array({Json{{"id", 7}, {"name", "Bad"}}})}})));
    // The script answers one request only, and this refresh uses it up. An id of 7 instead of a
    // string makes the shell refuse the whole list, so the chip from the earlier read is still
    // there.
    settle(shell().refreshPersonalApps());
    settleFrames();
    ASSERT_EQ(menu()->personalChips().size(), 1u);

    menu()->personalChips()[0]->click();
    ASSERT_TRUE(eventually([&] { return shows(M::personalApps); }));
    QWidget* panel = root->panel()->content();
    EXPECT_NE(qobject_cast<PersonalAppsPanel*>(panel), nullptr);
    EXPECT_EQ(panelFor(shell().state()).key, QStringLiteral("personal-") + id);

    // A new selection reaches the same panel.
    captureText("New text");
    settleFrames();
    // The same pointer means the panel was updated in place. Its key depends on the tool's id and
    // not on the selection, so a new text must not cost the user what is in the panel.
    EXPECT_EQ(root->panel()->content(), panel);
}

struct HeaderCase {
    const char* name;
    const char* key;  // or the tooltip of a button without a key
    M mode;
};

// AssistantRootTest already brings in ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class HeaderButtonTest : public AssistantRootTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderButtonTest, EachHeaderButtonOpensItsPanel) {
    startRoot();
    shell().expand();
    ASSERT_TRUE(eventually([&] { return shows(M::expanded) && menu(); }));
    const QString key = QString::fromUtf8(GetParam().key);
    QToolButton* button = menu()->headerButton(key);
    // Reached when the lookup by key finds no button. Of the remaining names, "settings" picks the
    // settings button and any other picks the close button.
    if (!button) button = key == u"settings" ? menu()->settingsButton() : menu()->closeButton();
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_TRUE(eventually([&] { return shell().state().mode() == GetParam().mode; }));
    // shows() requires a visible panel, so it can never hold for the collapsed mode; there the
    // panel has to disappear instead.
    if (GetParam().mode == M::collapsed) {
        EXPECT_TRUE(eventually([&] { return !root->panel()->isVisible(); }));
    } else {
        EXPECT_TRUE(eventually([&] { return shows(GetParam().mode); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, HeaderButtonTest,
                         ::testing::Values(HeaderCase{"research", "research-workspace", M::researchProjects},
                                           HeaderCase{"myTools", "my-tools", M::personalApps},
                                           HeaderCase{"settings", "settings", M::settings},
                                           HeaderCase{"close", "close", M::collapsed}),
                         [](const auto& info) { return std::string(info.param.name); });

// The menu's research button opens the projects workspace, which loads the list from the backend
// by itself; its Close goes back to the category menu.
TEST_F(AssistantRootTest, TheResearchButtonOpensTheProjectsWorkspaceWithTheBackendsList) {
    startRoot();
    shell().expand();
    ASSERT_TRUE(eventually([&] { return shows(M::expanded) && menu(); }));
    QToolButton* research = menu()->headerButton(QStringLiteral("research-workspace"));
    ASSERT_NE(research, nullptr);
    research->click();
    ASSERT_TRUE(eventually([&] { return shows(M::researchProjects) && contentAs<ResearchProjectsWorkspace>(); }));
    auto* projects = contentAs<ResearchProjectsWorkspace>();
    // Not being busy is also true before loading has begun, so the wait asks for a status text as
    // well, which shows that the load has reported something.
    ASSERT_TRUE(eventually([&] { return !projects->state().busy && !projects->state().status.isEmpty(); }))
        << projects->state().status.toStdString();
    EXPECT_FALSE(projects->state().error.has_value());
    EXPECT_FALSE(server->log().withPath(QStringLiteral("/api/v1/research-projects")).empty());

    projects->closeButton()->click();
    ASSERT_TRUE(eventually([&] { return shows(M::expanded) && menu(); }));
}

TEST_F(AssistantRootTest, ATileOpensTheWorkbenchTitledWithItsLabelAndTheAskStripThePalette) {
    startRoot();
    shell().expand();
    ASSERT_TRUE(eventually([&] { return shows(M::expanded) && menu(); }));
    // Index 11 is the twelfth tile, and the title check below ties it to askAi. Reordering the
    // tiles means changing this number.
    QTest::mouseClick(menu()->tiles()[11], Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return shows(M::selectionWorkbench); }));
    auto* workbench = contentAs<SelectionWorkbench>();
    ASSERT_NE(workbench, nullptr);
    EXPECT_EQ(workbench->header()->fields().title, categoryLabel(C::askAi));

    workbench->header()->backButton()->click();
    ASSERT_TRUE(eventually([&] { return shows(M::expanded) && menu(); }));
    QTest::mouseClick(menu()->askStrip(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return shows(M::commandPalette); }));
    EXPECT_EQ(root->panel()->content()->objectName(), QStringLiteral("CommandPalette"));
}

TEST_F(AssistantRootTest, TheSameKeyKeepsTheViewAndANewKeyBuildsAnother) {
    startRoot();
    shell().openContextTool(QStringLiteral("analyse"));
    ASSERT_TRUE(eventually([&] { return shows(M::selectionWorkbench); }));
    // A QPointer turns null when its widget is destroyed, so the steps below can tell a view that
    // is only hidden from one that has been deleted.
    QPointer<QWidget> first = root->panel()->content();
    // Changes the state without changing the key, so the root has a reason to update but none to
    // build a new view.
    shell().setAskPrompt(QStringLiteral("typing"));
    settleFrames();
    EXPECT_EQ(root->panel()->content(), first.data()) << "same key";

    shell().openContextTool(QStringLiteral("explain"));
    ASSERT_TRUE(eventually([&] { return root->panel()->content() != first.data(); }));
    ASSERT_FALSE(first.isNull()) << "kept until the turn ends: it may have sent the click";
    EXPECT_TRUE(first->isHidden());
    // Deferred deletions run only in a loop that outlives the call; the test turns none.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the old view goes on the next turn";
}

TEST_F(AssistantRootTest, EveryPublicationHoldsOneOrTwoRectanglesThroughAllModes) {
    startRoot();
    // Each step is followed by its own settling, so the modes get laid out one at a time. The
    // pixel ratio is raised to 2.0 while collapsed and the last step expands again, which covers
    // the regions at the new scale too.
    const std::vector<std::function<void()>> steps = {
        [&] { shell().expand(); },
        [&] { shell().openPalette(); },
        [&] { shell().openResearchProjects(); },
        [&] { shell().openMeetingNotetaker(); },
        [&] { shell().openPersonalApps(); },
        [&] { shell().openSettings(); },
        [&] { shell().openCatalogLab(); },
        [&] { shell().openUsageMeter(); },
        [&] { shell().openCategory(C::documents); },
        [&] { shell().openCategory(C::writing); },
        [&] { shell().collapse(); },
        [&] { container->read(devicePixelRatioProvider).set(2.0); runDetached(shell().applyLayout()); },
        [&] { shell().expand(); },
    };
    for (const auto& step : steps) {
        step();
        settleFrames();
    }
    ASSERT_FALSE(host->regionUpdates().empty());
    // Goes through the whole record since the root was shown, including regions published halfway
    // through a change, not just the final one of each step.
    for (const auto& regions : host->regionUpdates()) {
        EXPECT_GE(regions.size(), 1u);
        EXPECT_LE(regions.size(), 2u);
    }
}

TEST_F(AssistantRootTest, TwoChangesInOneTurnKeepTypedTextAndAShellPromptArrivesAfterOneTurn) {
    startRoot();
    shell().openCategory(C::askAi);
    ASSERT_TRUE(eventually([&] { return shows(M::selectionWorkbench); }));
    // Lives on the stack but has the root as its parent. It is destroyed when the test body ends,
    // before TearDown deletes the root, so the root no longer lists it as a child and does not
    // delete it.
    QLineEdit field(root.get());
    FloatingShellController* controller = &shell();
    // Joins the field to the shell's prompt in both directions: typing calls the lambda, and a
    // prompt set by the shell is written into the field, as the last part of the test shows.
    root->askText()->bind(&field, [controller](const QString& text) { controller->setAskPrompt(text); });
    field.show();
    settleFrames();

    QTest::keyClicks(&field, QStringLiteral("hello"));
    // Setting a QLineEdit's text moves the cursor to the end, so a cursor left at 2 reveals a
    // rewrite even when the text comes out the same.
    field.setCursorPosition(2);
    // Two rebuilds in the same turn, the second with the newest prompt.
    shell().setAskPrompt(QStringLiteral("hel"));
    // The field already holds "hello". If the earlier "hel" were applied late, it would cut off
    // what was typed; if "hello" were written again, the cursor would jump from 2 to 5.
    shell().setAskPrompt(QStringLiteral("hello"));
    settleFrames();
    EXPECT_EQ(field.text(), QStringLiteral("hello"));
    EXPECT_EQ(field.cursorPosition(), 2);

    // This prompt comes from the shell and differs from the typed text, so now the field must be
    // overwritten and the cursor put at the end.
    shell().openContextTool(QStringLiteral("summarize"));
    QCoreApplication::processEvents();
    settleFrames();
    EXPECT_EQ(field.text(), QStringLiteral("Summarise the selected text."));
    EXPECT_EQ(field.cursorPosition(), field.text().size());
}

TEST_F(AssistantRootTest, RecordingAShortcutTakesTheChordOnlyAndStoresAndRegistersIt) {
    startRoot();
    shell().openSettings();
    ASSERT_TRUE(eventually([&] { return shows(M::settings); }));
    shell().setHotkeyCapture();
    ASSERT_TRUE(eventually([&] { return shell().state().hotkeyCapture(); }));
    settleFrames();
    // The host may have been asked to register a shortcut during start-up, so the test looks for a
    // request beyond those already counted.
    const std::size_t before = host->hotkeyRequests().size();

    // Shift pressed while Ctrl is held is a chord without a main key yet. Recording must go on, or
    // no shortcut with two modifiers could be entered.
    QKeyEvent ctrlShift(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(root.get(), &ctrlShift);
    settleFrames();
    EXPECT_TRUE(shell().state().hotkeyCapture()) << "modifiers alone pass on";

    QTest::keyClick(root.get(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(eventually([&] { return !shell().state().hotkeyCapture(); }));
    ASSERT_TRUE(eventually([&] { return host->hotkeyRequests().size() > before; }));
    const auto& request = host->hotkeyRequests().back();
    EXPECT_TRUE(request.control);
    EXPECT_TRUE(request.shift);
    EXPECT_FALSE(request.alt);
    // For letters, the Windows virtual-key code equals the capital's ASCII code, so 'K' can be
    // compared directly.
    EXPECT_EQ(request.vk, 'K');
    EXPECT_EQ(preferences().state().hotkey.display(), QStringLiteral("Ctrl+Shift+K"));
}

TEST_F(AssistantRootTest, AFieldTapAsksTheHostForFocusThenFocusesTheTappedField) {
    startRoot();
    shell().openCategory(C::askAi);
    ASSERT_TRUE(eventually([&] { return shows(M::selectionWorkbench); }));
    auto* field = new QLineEdit(root->panel()->content());
    field->show();
    auto* other = new QLineEdit(root->panel()->content());
    other->show();
    // Focus starts on the other field, so the final check passes only if it really moves to the
    // tapped one.
    other->setFocus();
    const int before = host->focusCount();
    // The request is made between press and release and names no field, so the root has to work
    // out by itself which one was tapped.
    QTest::mousePress(field, Qt::LeftButton);
    root->requestFieldFocus();
    QTest::mouseRelease(field, Qt::LeftButton);
    // Exactly one more focus request is expected; a second one for the same tap would make the
    // count before + 2.
    ASSERT_TRUE(eventually([&] { return host->focusCount() == before + 1 && field->hasFocus(); }));
}

TEST_F(AssistantRootTest, NoticesShowAtTheBottomOfThePanelInsideItsRegion) {
    startRoot();
    shell().expand();
    ASSERT_TRUE(eventually([&] { return shows(M::expanded) && menu(); }));
    auto* area = root->panel()->findChild<NoticeArea*>();
    ASSERT_NE(area, nullptr);
    // The mark-up is deliberate: the notice has to keep its tags as plain characters, just as they
    // were posted.
    container->read(noticeProvider).post(QStringLiteral("<b>Copied.</b>"));
    ASSERT_TRUE(eventually([&] { return area->isVisible(); }));
    EXPECT_EQ(area->text(), QStringLiteral("<b>Copied.</b>"));
    EXPECT_TRUE(root->panel()->rect().contains(area->geometry()));
    // The area's top must be in the lower half: in a panel 600 high it would have to be below 300.
    EXPECT_GT(area->geometry().top(), root->panel()->height() / 2);
}

TEST_F(AssistantRootTest, MarkUpInTheSelectionShowsLiterally) {
    startRoot();
    captureText("<b>x</b>");
    shell().expand();
    ASSERT_TRUE(eventually([&] { return shows(M::expanded) && menu(); }));
    // Compares the lines as laid out, not only the stored text. If the label read the selection as
    // rich text, the tags would vanish and leave "x".
    EXPECT_EQ(menu()->selectionLine()->displayedLines(), QStringList{QStringLiteral("<b>x</b>")});
}

}  // namespace
}  // namespace quillon::test
