// The "New tool" and "Edit" wizard of the My tools panel as a user meets it: the real panel in
// the panel frame against the stand-in backend over loopback. Journeys walk the four steps, save
// new and stored tools, try the unsaved definition on the sample box, and use the tool buttons;
// they check what the backend was sent (the exact definition text) and what the panel shows.
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/base/toggle_switch.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_panel.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/linear_progress_bar.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_history_dialog.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_row.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_wizard.h"
#include "tests/app/features/floating_ui/widgets/workspaces/personal_apps/personal_apps_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <string>
#include <vector>

namespace quillon::test {
namespace {

using backend::Response;
using backend::ScriptRule;
using Kind = PersonalAppWizard::ChoiceKind;
using Switch = PersonalAppWizard::SwitchKind;

const QString kPreview = QStringLiteral("/api/v1/personal-apps/preview");

// Helpers here drive the wizard through its own buttons, menus and fields. The panel, the server,
// settle() and hint() come from the base fixture. An ASSERT inside a void helper such as pick() or
// edit() returns from that helper only, so the test body carries on after the failure is recorded.
class PersonalWizardFixture : public PersonalAppsFixture {
protected:
    PersonalAppWizard* wizard() const { return panel->wizardView(); }

    // Picks the entry labelled `label` from a choice's in-panel list, as a click does.
    void pick(Kind kind, const QString& label) {
        PanelDropDownField* field = wizard()->choiceField(kind);
        field->openMenu();
        PanelMenu* menu = field->menu();
        ASSERT_TRUE(menu->isOpen());
        const QList<QAction*> entries = menu->entries();
        // Stays -1 when no entry matches, which the check after the loop turns into a failure
        // naming the label. The loop has no break, so with two equal labels the later one would be
        // clicked.
        int index = -1;
        for (int i = 0; i < entries.size(); ++i) {
            if (entries[i]->text() == label) index = i;
        }
        ASSERT_GE(index, 0) << label.toStdString();
        // The click lands in the middle of the entry's rectangle, in the menu's own coordinates,
        // so the menu's hit testing is exercised too and not just the entry's action.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->entryRect(index).center());
        EXPECT_FALSE(menu->isOpen());
    }
    // Reads the text on display, which can differ from the value in the definition: an empty
    // length is shown as "default".
    QString shown(Kind kind) const { return wizard()->choiceField(kind)->currentText(); }
    QStringList offered(Kind kind) const { return wizard()->choiceField(kind)->options(); }
    bool switchedOn(Switch kind) const { return wizard()->switchField(kind)->value(); }

    void next() { wizard()->nextButton()->click(); }
    // step() counts from 0, so with four steps the loop presses Next until it reads 3. It presses
    // nothing when already there. Next must advance the step on each press, as the loop has no
    // other way out.
    void toLastStep() {
        while (panel->step() < PersonalAppWizard::kStepCount - 1) next();
    }
    // Can be called from any step. It walks to the last one first, because that is where Save is
    // visible, then waits for the requests that the click sets off.
    void saveAndSettle() {
        toLastStep();
        wizard()->saveButton()->click();
        settle();
    }

    // Opens the list, presses Edit on row `row` and waits for the wizard.
    void edit(std::size_t row) {
        ASSERT_LT(row, panel->rows().size());
        // Cleared before the click, so the log afterwards holds just what the edit itself sent and
        // not the requests of opening the panel.
        server->log().clear();
        panel->rows()[row]->editButton()->click();
        // Checked before settle(): the panel has to turn busy within the click itself, while the
        // tool is still being fetched.
        EXPECT_TRUE(panel->busy());
        settle();
    }

    // One "METHOD path" line for each logged request, in log order, so a test can compare a whole
    // sequence at once. The path leaves out the query: a request to
    // /api/v1/personal-apps?user_id=local is listed without its user_id.
    std::vector<std::string> requestLines() const {
        std::vector<std::string> lines;
        for (const auto& entry : server->log().entries()) {
            lines.push_back(entry.request.method.toStdString() + " " + entry.request.path.toStdString());
        }
        return lines;
    }
    // The method has to be checked as well as the path, because listing tools (GET) and creating
    // one (POST) share the same path.
    std::vector<backend::LoggedRequest> requests(const char* method, const QString& path) const {
        std::vector<backend::LoggedRequest> found;
        for (const auto& entry : server->log().withPath(path)) {
            if (entry.request.method == method) found.push_back(entry);
        }
        return found;
    }
};

// --- Walking the steps ---

TEST_F(PersonalWizardFixture, NewToolWalksTheFourStepsAndKeepsEveryValue) {
    open();
    ASSERT_TRUE(panel->newButton()->isVisible());
    // Opening the panel loads the list, so the log is emptied here. It is not cleared again in
    // this test, which lets the later zero check cover the whole walk through the steps.
    server->log().clear();
    panel->newButton()->click();
    EXPECT_EQ(server->log().size(), 0u) << "a new tool needs no request";
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::wizard);
    EXPECT_EQ(panel->header()->fields().title, QStringLiteral("New tool"));
    EXPECT_EQ(wizard()->stepLabel()->text(), QStringLiteral("Step 1 of 4"));
    // The bar shows the current step as a share of four: 1/4 is 0.25 here, then 2/4 is 0.5, and
    // the last step fills it.
    EXPECT_DOUBLE_EQ(wizard()->progressBar()->fields().value, 0.25);
    EXPECT_TRUE(wizard()->stepGroups()[0]->isVisible());
    EXPECT_EQ(wizard()->stepGroups()[0]->fields().title, QStringLiteral("Name"));
    EXPECT_FALSE(wizard()->toolButtons()->isVisible());
    EXPECT_FALSE(wizard()->backButton()->isVisible());
    EXPECT_TRUE(wizard()->nextButton()->isVisible());
    EXPECT_EQ(wizard()->nextButton()->objectName(), QStringLiteral("personal-next"));
    EXPECT_FALSE(wizard()->saveButton()->isVisible());
    EXPECT_EQ(wizard()->nameField()->objectName(), QStringLiteral("personal-name"));

    QTest::mouseClick(wizard()->nameField(), Qt::LeftButton);
    EXPECT_EQ(taps, 1) << "a text field asks for the keyboard";
    // The spaces around the name are deliberate. The field must still hold them when the user
    // comes back to step 1, while the definition at the end carries the trimmed "Shorten".
    wizard()->nameField()->setText(QStringLiteral("  Shorten "));
    wizard()->descriptionField()->setText(QStringLiteral("Two lines"));
    pick(Kind::category, QStringLiteral("email"));
    pick(Kind::icon, QStringLiteral("bolt"));
    next();

    EXPECT_EQ(wizard()->stepLabel()->text(), QStringLiteral("Step 2 of 4"));
    EXPECT_DOUBLE_EQ(wizard()->progressBar()->fields().value, 0.5);
    EXPECT_TRUE(wizard()->stepGroups()[1]->isVisible());
    EXPECT_FALSE(wizard()->stepGroups()[0]->isVisible());
    EXPECT_TRUE(wizard()->backButton()->isVisible());
    // The instruction box is a scroll area, and Qt delivers mouse presses for those to the
    // viewport, so a click on the outer widget would not stand for a user's tap. The count goes
    // from 1 to 2.
    QTest::mouseClick(wizard()->instructionField()->viewport(), Qt::LeftButton);
    EXPECT_EQ(taps, 2);
    wizard()->instructionField()->setPlainText(QStringLiteral("Keep it short."));
    pick(Kind::outputType, QStringLiteral("text"));
    next();

    EXPECT_EQ(wizard()->stepLabel()->text(), QStringLiteral("Step 3 of 4"));
    EXPECT_EQ(offered(Kind::length),
              (QStringList{QStringLiteral("default"), QStringLiteral("short"), QStringLiteral("medium"),
                           QStringLiteral("long")}));
    // "default" is the label for no stored length. A tool saved without touching this choice sends
    // "length":"", as the first save test shows.
    EXPECT_EQ(shown(Kind::length), QStringLiteral("default"));
    EXPECT_EQ(offered(Kind::maxTokens), (QStringList{QStringLiteral("256"), QStringLiteral("800"), QStringLiteral("1600")}));
    wizard()->toneField()->setText(QStringLiteral("warm"));
    pick(Kind::length, QStringLiteral("short"));
    pick(Kind::maxTokens, QStringLiteral("1600"));
    // Each click flips a switch from its starting value: copy starts on and ends off, export
    // starts off and ends on. Insert is not touched and has to stay off in the final definition.
    wizard()->switchField(Switch::copy)->click();
    wizard()->switchField(Switch::exportResult)->click();
    next();

    EXPECT_EQ(wizard()->stepLabel()->text(), QStringLiteral("Step 4 of 4"));
    EXPECT_DOUBLE_EQ(wizard()->progressBar()->fields().value, 1.0);
    EXPECT_FALSE(wizard()->nextButton()->isVisible());
    EXPECT_TRUE(wizard()->saveButton()->isVisible());
    EXPECT_EQ(wizard()->saveButton()->objectName(), QStringLiteral("personal-save"));

    // Back moves one step at a time, from index 3 to 2 here. The two presses further down go from
    // 2 to 0, where the name and category are checked.
    wizard()->backButton()->click();
    EXPECT_EQ(panel->step(), 2);
    EXPECT_TRUE(wizard()->nextButton()->isVisible());
    EXPECT_EQ(wizard()->toneField()->text(), QStringLiteral("warm"));
    EXPECT_EQ(shown(Kind::length), QStringLiteral("short"));
    EXPECT_EQ(shown(Kind::maxTokens), QStringLiteral("1600"));
    EXPECT_FALSE(switchedOn(Switch::copy));
    EXPECT_TRUE(switchedOn(Switch::exportResult));
    wizard()->backButton()->click();
    wizard()->backButton()->click();
    EXPECT_EQ(wizard()->nameField()->text(), QStringLiteral("  Shorten "));
    EXPECT_EQ(shown(Kind::category), QStringLiteral("email"));
    EXPECT_EQ(server->log().size(), 0u) << "moving between steps sends nothing";

    // The comparison is on the exact text, so member order and number format count too. Members
    // the walk never set, such as input_type, model and temperature, must appear with their
    // starting values and not be left out.
    EXPECT_EQ(toJsonText(panel->definition()),
              R"({"name":"Shorten","description":"Two lines","category":"email","icon":"bolt",)"
              R"("system_instruction":"Keep it short.","input_type":"selection","output_type":"text",)"
              R"("tone":"warm","length":"short","model":"","temperature":0.2,"max_tokens":1600,)"
              R"("allow_copy":false,"allow_insert":false,"allow_export":true})");
}

// Leaving and starting are separate events: going back to the list clears nothing, and the reset
// happens when "New tool" is pressed. The draft is left on step index 1, so the reset of the step
// can be seen as well as that of the name.
TEST_F(PersonalWizardFixture, LeavingTheWizardKeepsItsFieldsUntilTheNextNewTool) {
    open();
    panel->newButton()->click();
    wizard()->nameField()->setText(QStringLiteral("Draft"));
    next();
    // This is the header's Back, which leaves the wizard for the list from whatever step it is on.
    // The wizard's own Back button goes to the previous step.
    panel->header()->backButton()->click();
    settle();
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::list);
    EXPECT_EQ(wizard()->nameField()->text(), QStringLiteral("Draft"));
    EXPECT_EQ(panel->step(), 1);
    panel->newButton()->click();
    EXPECT_EQ(wizard()->nameField()->text(), QString());
    EXPECT_EQ(panel->step(), 0);
}

// --- Saving ---

TEST_F(PersonalWizardFixture, SavingANewToolPostsThenRefreshesTheShellThenShowsTheList) {
    open();
    panel->newButton()->click();
    wizard()->nameField()->setText(QStringLiteral("Shorten"));
    // Cleared after the wizard is open, so the sequence below starts with the save. The order
    // matters: both list requests must come after the POST to contain the new tool.
    server->log().clear();
    saveAndSettle();
    EXPECT_EQ(requestLines(), (std::vector<std::string>{"POST /api/v1/personal-apps", "GET /api/v1/personal-apps",
                                                        "GET /api/v1/personal-apps"}))
        << "the save, the shell's list, the panel's list";
    const auto posts = requests("POST", kList);
    ASSERT_EQ(posts.size(), 1u);
    // Only the name was filled in, so this text also pins the starting values of a new tool:
    // category personal, icon star, markdown output, 800 tokens, and copy allowed but not insert
    // or export.
    EXPECT_EQ(posts[0].request.body.toStdString(),
              R"({"name":"Shorten","description":"","category":"personal","icon":"star","system_instruction":"",)"
              R"("input_type":"selection","output_type":"markdown","tone":"","length":"","model":"",)"
              R"("temperature":0.2,"max_tokens":800,"allow_copy":true,"allow_insert":false,"allow_export":false})");
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::list);
    EXPECT_EQ(hint(), QString::fromUtf8(kSavedMessage));
    ASSERT_EQ(panel->rows().size(), 1u);
    EXPECT_EQ(panel->rows()[0]->fields().name, QStringLiteral("Shorten"));
    // The shell keeps its own list of tools, apart from the panel's rows. Checking both shows that
    // each of the two refreshes reached its owner.
    ASSERT_EQ(shell().state().personalApps().size(), 1u);
    EXPECT_EQ(shell().state().personalApps()[0].name, QStringLiteral("Shorten"));
    EXPECT_TRUE(panel->editingId().isEmpty()) << "a saved new tool is not turned into an edit";
}

// The name is left empty on purpose. The wizard does not stop the save itself: the POST goes out,
// and the message on show is the backend's. Texts entered on two different steps must survive the
// refusal.
TEST_F(PersonalWizardFixture, ARefusedSaveShowsTheBackendsMessageAndKeepsTheWizard) {
    open();
    panel->newButton()->click();
    wizard()->descriptionField()->setText(QStringLiteral("No name yet"));
    next();
    wizard()->instructionField()->setPlainText(QStringLiteral("Do it."));
    server->log().clear();
    saveAndSettle();
    EXPECT_EQ(hint(), QStringLiteral("name is required."));
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::wizard);
    EXPECT_EQ(panel->step(), 3);
    EXPECT_TRUE(wizard()->saveButton()->isVisible());
    EXPECT_EQ(wizard()->descriptionField()->text(), QStringLiteral("No name yet"));
    EXPECT_EQ(wizard()->instructionField()->toPlainText(), QStringLiteral("Do it."));
    EXPECT_EQ(requestLines(), (std::vector<std::string>{"POST /api/v1/personal-apps"})) << "no refresh after a refusal";
    EXPECT_TRUE(shell().state().personalApps().empty());
}

// Uses the same scaled 12 second delay as the slow preview test below, where the request succeeds.
// Together the two tests show that a save has a shorter limit than a tool run, so a change to one
// limit must not be carried over to the other.
TEST_F(PersonalWizardFixture, ASaveSlowerThanTheCallLimitFailsAndKeepsTheWizard) {
    open();
    panel->newButton()->click();
    wizard()->nameField()->setText(QStringLiteral("Slow"));
    // Multiplying by the time scale may give a duration type that does not convert to whole
    // milliseconds by itself, hence the explicit cast.
    const auto slow = std::chrono::duration_cast<std::chrono::milliseconds>(12s * kTimeScale);
    server->script(ScriptRule::on("POST", kList).deliver(slowHead(slow)));
    saveAndSettle();
    // The wording of the timeout message is left open. What counts is that the user sees some
    // message and that it is not the one for a successful save.
    EXPECT_FALSE(hint().isEmpty());
    EXPECT_NE(hint(), QString::fromUtf8(kSavedMessage));
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::wizard);
    EXPECT_EQ(wizard()->nameField()->text(), QStringLiteral("Slow"));
}

// --- Editing ---

TEST_F(PersonalWizardFixture, EditLoadsTheToolAndSavesItWithPutKeepingItsStoredNumbers) {
    // Every value here differs from what a new tool starts with, so a member that failed to load
    // would show up as its default. For example, 4000 tokens stands against 800, temperature 0.7
    // against 0.2, and copy is off where it would normally be on.
    const QString id = seed(R"({"name":"Imported","description":"Shared by a colleague","category":"writing",
        "icon":"edit","system_instruction":"Tighten.","input_type":"text","output_type":"text","tone":"dry",
        "length":"medium","model":"small","temperature":0.7,"max_tokens":4000,
        "allow_copy":false,"allow_insert":true,"allow_export":true})");
    open();
    edit(0);
    // The list has already been loaded, yet Edit fetches the single tool again. The wizard is
    // filled from that reply.
    EXPECT_EQ(requestLines(), (std::vector<std::string>{"GET /api/v1/personal-apps/" + id.toStdString()}));
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::wizard);
    EXPECT_EQ(panel->header()->fields().title, QStringLiteral("Edit tool"));
    EXPECT_EQ(panel->editingId(), id);
    EXPECT_EQ(wizard()->stepLabel()->text(), QStringLiteral("Step 1 of 4"));
    EXPECT_TRUE(wizard()->toolButtons()->isVisible());
    EXPECT_EQ(wizard()->nameField()->text(), QStringLiteral("Imported"));
    EXPECT_EQ(wizard()->descriptionField()->text(), QStringLiteral("Shared by a colleague"));
    EXPECT_EQ(shown(Kind::category), QStringLiteral("writing"));
    EXPECT_EQ(shown(Kind::icon), QStringLiteral("edit"));
    EXPECT_EQ(wizard()->instructionField()->toPlainText(), QStringLiteral("Tighten."));
    EXPECT_EQ(shown(Kind::inputType), QStringLiteral("text"));
    EXPECT_EQ(shown(Kind::outputType), QStringLiteral("text"));
    EXPECT_EQ(wizard()->toneField()->text(), QStringLiteral("dry"));
    EXPECT_EQ(shown(Kind::length), QStringLiteral("medium"));
    EXPECT_EQ(wizard()->modelField()->text(), QStringLiteral("small"));
    EXPECT_EQ(offered(Kind::maxTokens),
              (QStringList{QStringLiteral("256"), QStringLiteral("800"), QStringLiteral("1600"), QStringLiteral("4000")}))
        << "the stored count is one more entry";
    EXPECT_EQ(shown(Kind::maxTokens), QStringLiteral("4000"));
    EXPECT_FALSE(switchedOn(Switch::copy));
    EXPECT_TRUE(switchedOn(Switch::insert));
    EXPECT_TRUE(switchedOn(Switch::exportResult));

    wizard()->nameField()->setText(QStringLiteral("Imported, fixed"));
    server->log().clear();
    saveAndSettle();
    EXPECT_TRUE(requests("POST", kList).empty()) << "an edit never creates";
    const auto puts = requests("PUT", kList + u'/' + id);
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].request.target(), QStringLiteral("/api/v1/personal-apps/") + id + QStringLiteral("?user_id=local"));
    // The PUT carries the complete definition, not just the changed name. Temperature 0.7 and the
    // 4000 tokens must come back exactly as stored, although nothing in this test touched them.
    EXPECT_EQ(puts[0].request.body.toStdString(),
              R"({"name":"Imported, fixed","description":"Shared by a colleague","category":"writing","icon":"edit",)"
              R"("system_instruction":"Tighten.","input_type":"text","output_type":"text","tone":"dry",)"
              R"("length":"medium","model":"small","temperature":0.7,"max_tokens":4000,"allow_copy":false,)"
              R"("allow_insert":true,"allow_export":true})");
    EXPECT_EQ(hint(), QString::fromUtf8(kSavedMessage));
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::list);
    ASSERT_EQ(panel->rows().size(), 1u);
    EXPECT_EQ(panel->rows()[0]->fields().name, QStringLiteral("Imported, fixed"));
}

// A stored tool's one-line texts past a line box's usual 32,767 characters load and save whole.
TEST_F(PersonalWizardFixture, EditKeepsLongOneLineTextsWhole) {
    // The parentheses matter: they ask for 40,000 copies of one letter, while braces would select
    // the constructor that takes a list of characters. The two lengths differ, so a mix-up between
    // name and model would be noticed.
    const std::string name(40'000, 'n');
    const std::string model(50'000, 'm');
    const Json stored = {{"name", name}, {"description", "Long"}, {"system_instruction", "Tighten."}, {"model", model}};
    // Kept in a named string because seed() takes a plain character pointer, which stays valid
    // only as long as the string it points into.
    const std::string definition = stored.dump();
    const QString id = seed(definition.c_str());
    open();
    edit(0);
    ASSERT_EQ(panel->view(), PersonalAppsPanel::View::wizard);
    // The text is plain ASCII, so the number of UTF-16 units that Qt reports equals the number of
    // characters stored.
    EXPECT_EQ(wizard()->nameField()->text().size(), 40'000);
    EXPECT_EQ(wizard()->modelField()->text().size(), 50'000);
    server->log().clear();
    saveAndSettle();
    const auto puts = requests("PUT", kList + u'/' + id);
    ASSERT_EQ(puts.size(), 1u);
    const Json sent = Json::parse(puts[0].request.body.toStdString());
    // Compared as a whole but reported by length: the texts are too long to print.
    EXPECT_TRUE(sent.at("name") == name) << sent.at("name").get<std::string>().size() << " characters sent";
    EXPECT_TRUE(sent.at("model") == model) << sent.at("model").get<std::string>().size() << " characters sent";
}

TEST_F(PersonalWizardFixture, EditShowsDefaultsForMissingMembersAndKeepsAValueOutsideTheChoices) {
    server->script(ScriptRule::on("GET", kList).answer(Response::json(parseJson(R"({"apps":[{"id":"p1","name":"Odd"}]})"))));
    // The reply holds just an id, a name and a category that is not in the table. Everything else
    // the wizard shows below has to come from defaults.
    server->script(ScriptRule::on("GET", QStringLiteral("/api/v1/personal-apps/p1"))
                       .answer(Response::json(parseJson(R"({"id":"p1","name":"Odd","category":"finance"})"))));
    open();
    edit(0);
    EXPECT_EQ(shown(Kind::maxTokens), QStringLiteral("800"));
    EXPECT_TRUE(switchedOn(Switch::copy));
    EXPECT_FALSE(switchedOn(Switch::insert));
    EXPECT_EQ(shown(Kind::icon), QStringLiteral("star"));
    // The unknown category is added as one extra entry at the end of the list, so the table's own
    // entries keep their order.
    EXPECT_EQ(offered(Kind::category).size(), PersonalAppDefinition::categories().size() + 1);
    EXPECT_EQ(offered(Kind::category).back(), QStringLiteral("finance"));
    EXPECT_EQ(shown(Kind::category), QStringLiteral("finance"));
    EXPECT_EQ(offered(Kind::icon), PersonalAppDefinition::icons()) << "a stored value in the table adds nothing";

    server->log().clear();
    saveAndSettle();
    const auto puts = requests("PUT", QStringLiteral("/api/v1/personal-apps/p1"));
    ASSERT_EQ(puts.size(), 1u);
    // Saving turns the partial tool into a full definition: the absent members go out with their
    // defaults, while "finance" is sent as it was stored and not swapped for a listed category.
    EXPECT_EQ(puts[0].request.body.toStdString(),
              R"({"name":"Odd","description":"","category":"finance","icon":"star","system_instruction":"",)"
              R"("input_type":"selection","output_type":"markdown","tone":"","length":"","model":"",)"
              R"("temperature":0.2,"max_tokens":800,"allow_copy":true,"allow_insert":false,"allow_export":false})");
    // The stand-in keeps to its own list and refuses: the wizard stays with the message.
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::wizard);
    EXPECT_FALSE(hint().isEmpty());

    // Picking a listed value replaces it; the stored one stays on offer.
    panel->setStep(0);
    pick(Kind::category, QStringLiteral("data"));
    EXPECT_EQ(panel->definition()["category"], "data");
    EXPECT_EQ(offered(Kind::category).back(), QStringLiteral("finance"));
    // Starting a new tool has to drop the extra entry too, or a category from the tool edited
    // before would be on offer for an unrelated one.
    panel->startNew();
    EXPECT_EQ(offered(Kind::category), PersonalAppDefinition::categories()) << "a new tool offers the table only";
}

TEST_F(PersonalWizardFixture, BackDuringASlowEditLeavesAndTheLateReplyOpensNothing) {
    const QString id = seed(R"({"name":"Mine"})");
    open();
    // The 150 ms delay leaves time to press Back while the tool is still being fetched.
    server->script(ScriptRule::on("GET", QStringLiteral("/api/v1/personal-apps/{id}")).deliver(slowHead(150ms)));
    server->log().clear();
    panel->rows()[0]->editButton()->click();
    // Waits until the request has reached the server. Pressing Back earlier could test a request
    // that was never sent, not a reply that comes too late.
    ASSERT_TRUE(waitUntil([this] { return server->log().size() == 1; }));
    ASSERT_TRUE(panel->busy());
    panel->header()->backButton()->click();
    EXPECT_EQ(backs, 1) << "the edit has not opened yet: Back leaves the panel";
    EXPECT_FALSE(panel->busy());
    // The exchange counts as over once it is no longer open, however it ended, so this holds both
    // when the reply was sent in full and when the connection was dropped.
    ASSERT_TRUE(waitUntil([this, id] {
        const auto opens = server->log().withPath(kList + u'/' + id);
        return opens.size() == 1 && opens[0].end != backend::ExchangeEnd::open;
    }));
    // The server being done does not mean the panel has handled the reply. These 50 ms let pending
    // events run, so that a late reply would have had its chance to open the wizard.
    processEventsFor(50ms);
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::list);
    EXPECT_FALSE(panel->busy());
    EXPECT_TRUE(panel->editingId().isEmpty());
}

TEST_F(PersonalWizardFixture, AFailedEditStaysOnTheListWithTheMessage) {
    // The scripted list names a tool that the backend does not hold, so the list loads but
    // fetching the tool fails.
    server->script(ScriptRule::on("GET", kList).answer(Response::json(parseJson(R"({"apps":[{"id":"gone"}]})"))));
    open();
    edit(0);
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::list);
    EXPECT_FALSE(hint().isEmpty());
    EXPECT_EQ(panel->rows().size(), 1u);
}

// --- Testing the definition ---

TEST_F(PersonalWizardFixture, TestSendsTheUnsavedDefinitionWithTheSampleAsTyped) {
    open({}, contextWith("selected words"));
    panel->newButton()->click();
    wizard()->nameField()->setText(QStringLiteral("Trial"));
    toLastStep();
    // There is one text box, shared by the runner and the wizard and placed under the sample slot
    // for this step. That is why these tests set the sample through panel->textField().
    EXPECT_EQ(panel->textField()->parentWidget(), wizard()->sampleSlot()) << "the runner's box serves the sample";
    EXPECT_TRUE(panel->textField()->isVisible());
    EXPECT_EQ(panel->textField()->toPlainText(), QStringLiteral("selected words"));
    EXPECT_FALSE(wizard()->testResultLine()->isVisible());
    panel->textField()->setPlainText(QStringLiteral("  Some words. "));
    server->log().clear();
    wizard()->testButton()->click();
    EXPECT_TRUE(panel->busy());
    EXPECT_EQ(panel->busyPanel()->fields().label, QStringLiteral("Loading"));
    settle();
    const auto previews = requests("POST", kPreview);
    ASSERT_EQ(previews.size(), 1u);
    // The tool part is taken from the panel's current definition, which has not been saved, so the
    // request must match what the fields hold at this moment.
    Json expected = Json::object();
    expected["tool"] = panel->definition();
    expected["text"] = "  Some words. ";
    EXPECT_EQ(previews[0].request.body.toStdString(), toJsonText(expected));
    EXPECT_EQ(previews[0].request.target(), QStringLiteral("/api/v1/personal-apps/preview?user_id=local"));
    EXPECT_EQ(panel->testResult(), QStringLiteral("**Trial**\n\nSome words."));
    EXPECT_TRUE(wizard()->testResultLine()->isVisible());
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::wizard);
    EXPECT_EQ(panel->step(), 3);
    EXPECT_TRUE(requests("POST", kList).empty()) << "a test saves nothing";
}

struct PreviewCase {
    // Becomes the last part of the test's name through the function at the end of the suite, so it
    // must be unique and made of letters and digits, as GoogleTest requires.
    const char* name;
    Response reply;
    QString line;     // the test line afterwards
    QString message;  // the hint line afterwards
};

// Adds the case parameter to the wizard fixture, so the parameterised test can use the same
// helpers as the others.
class PersonalPreview : public PersonalWizardFixture, public ::testing::WithParamInterface<PreviewCase> {};

// Each case runs two previews. The first puts "Earlier line" on show, which lets the second tell a
// replaced line from a kept one; starting from an empty line, a refusal that cleared the result
// would go unnoticed.
TEST_P(PersonalPreview, ShowsTheOutputElseTheMessageElsePreviewReady) {
    const PreviewCase& c = GetParam();
    open();
    panel->newButton()->click();
    toLastStep();
    // Limited to one request, so this reply is used up by the first click and the case's own reply
    // answers the second.
    server->script(ScriptRule::on("POST", kPreview)
                       .forNext(1)
                       .answer(Response::json(parseJson(R"({"output_text":"Earlier line"})"))));
    wizard()->testButton()->click();
    settle();
    ASSERT_EQ(panel->testResult(), QStringLiteral("Earlier line"));
    server->script(ScriptRule::on("POST", kPreview).forNext(1).answer(c.reply));
    wizard()->testButton()->click();
    settle();
    EXPECT_EQ(panel->testResult(), c.line);
    EXPECT_EQ(wizard()->testResultLine()->text(), c.line);
    EXPECT_EQ(hint(), c.message);
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::wizard);
}

// The cases follow the order of choice: output_text if it is not empty, else the message, else the
// ready text. With both present, "Result" is shown and "Ran." appears nowhere. An empty 200 body
// counts as no output. The refusal alone uses the hint line, and it leaves the earlier result
// standing.
INSTANTIATE_TEST_SUITE_P(
    Replies, PersonalPreview,
    ::testing::Values(
        PreviewCase{"Output", Response::json(parseJson(R"({"output_text":"Result","message":"Ran."})")),
                    QStringLiteral("Result"), QString()},
        PreviewCase{"EmptyOutputWithMessage", Response::json(parseJson(R"({"output_text":"","message":"Add text."})")),
                    QStringLiteral("Add text."), QString()},
        PreviewCase{"EmptyOutputNoMessage", Response::json(parseJson(R"({"output_text":""})")),
                    QString::fromUtf8(kPreviewReadyMessage), QString()},
        PreviewCase{"EmptyBody", Response::empty(200), QString::fromUtf8(kPreviewReadyMessage), QString()},
        PreviewCase{"Refused", Response::error(422, "validation_error", "category must be one of the list."),
                    QStringLiteral("Earlier line"), QStringLiteral("category must be one of the list.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PersonalWizardFixture, ASlowPreviewWithinTheToolRunLimitSucceeds) {
    open();
    panel->newButton()->click();
    toLastStep();
    panel->textField()->setPlainText(QStringLiteral("Slow text."));
    const auto slow = std::chrono::duration_cast<std::chrono::milliseconds>(12s * kTimeScale);
    server->script(ScriptRule::on("POST", kPreview).deliver(slowHead(slow)));
    wizard()->testButton()->click();
    settle();
    EXPECT_EQ(hint(), QString());
    EXPECT_EQ(panel->testResult(), QStringLiteral("**Tool**\n\nSlow text."));
}

// The test result belongs to one tool and must go when another is opened, whereas the sample
// belongs to the shared text box and stays.
TEST_F(PersonalWizardFixture, EditOnAnotherToolAfterATestShowsNoTestLine) {
    seed(R"({"name":"First"})");
    seed(R"({"name":"Second"})");
    open();
    edit(0);
    toLastStep();
    panel->textField()->setPlainText(QStringLiteral("Words."));
    wizard()->testButton()->click();
    settle();
    // Without a result on show at this point, the check for an empty one after the second edit
    // would prove nothing.
    ASSERT_FALSE(panel->testResult().isEmpty());
    panel->header()->backButton()->click();
    settle();
    edit(1);
    EXPECT_EQ(wizard()->nameField()->text(), QStringLiteral("Second"));
    toLastStep();
    EXPECT_TRUE(panel->testResult().isEmpty());
    EXPECT_FALSE(wizard()->testResultLine()->isVisible());
    EXPECT_EQ(panel->textField()->toPlainText(), QStringLiteral("Words.")) << "the sample box keeps its text";
}

// --- Tool buttons while editing ---

TEST_F(PersonalWizardFixture, DuplicateAndDeleteFromTheWizardEndOnTheList) {
    seed(R"({"name":"Mine"})");
    open();
    edit(0);
    wizard()->duplicateButton()->click();
    settle();
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::list);
    ASSERT_EQ(panel->rows().size(), 2u);
    EXPECT_EQ(panel->rows()[1]->fields().name, QStringLiteral("Mine (copy)"));

    // Row 1 is the copy just made. Deleting it and finding "Mine" left shows that the delete went
    // to the tool open in the wizard and not to the first row.
    edit(1);
    EXPECT_EQ(wizard()->nameField()->text(), QStringLiteral("Mine (copy)"));
    wizard()->deleteButton()->click();
    settle();
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::list);
    ASSERT_EQ(panel->rows().size(), 1u);
    EXPECT_EQ(panel->rows()[0]->fields().name, QStringLiteral("Mine"));
    // The shell's own list has to follow as well: it must be back to one tool after the duplicate
    // and the delete.
    EXPECT_EQ(shell().state().personalApps().size(), 1u);
}

TEST_F(PersonalWizardFixture, HistoryAndExportFromTheWizardWorkAsFromTheList) {
    const QString id = seed(R"({"name":"Mine"})");
    open();
    edit(0);
    wizard()->historyButton()->click();
    // The dialog does not have to be there as soon as the click returns, so the test waits for it.
    // The cast gives null both with nothing on top and with some other content, so one condition
    // covers both.
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<PersonalAppHistoryDialog*>(host()->topContent()) != nullptr; }));
    auto* dialog = qobject_cast<PersonalAppHistoryDialog*>(host()->topContent());
    EXPECT_EQ(dialog->textLabel()->text(), QStringLiteral("v1: Mine"));
    dialog->closeButton()->click();
    // The dialog's pointer is not used after its close button is pressed. The test looks at the
    // host's depth instead.
    ASSERT_TRUE(waitUntil([this] { return host()->depth() == 0; }));
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::wizard);

    // A known text goes in first, so the JSON read below can only be there because the export
    // replaced it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    wizard()->exportButton()->click();
    ASSERT_TRUE(waitUntil([this] { return panel->message() == QString::fromUtf8(kDefinitionCopiedMessage); }));
    const Json exported = parseJson(toUtf8(QGuiApplication::clipboard()->text()));
    EXPECT_EQ(exported["name"], "Mine");
    EXPECT_EQ(panel->view(), PersonalAppsPanel::View::wizard);
    // The wizard must still be bound to the same tool after both side trips, since the id decides
    // whether a later Save updates that tool or creates a new one.
    EXPECT_EQ(panel->editingId(), id);
}

}  // namespace
}  // namespace quillon::test
