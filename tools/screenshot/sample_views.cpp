/*
 * Builds the widget trees that the screenshot tool draws, and gathers them into one list. Each
 * build function fills the bare panel it is given, with fixed texts and callbacks that do nothing,
 * so a picture depends only on the theme and the code. Colours and scaled sizes come from
 * Theme::current(), which showSample sets before it calls a builder; a builder run earlier would
 * pick up the wrong theme. Samples from other source files arrive through SampleRegistrar, and
 * sampleViews() appends them to the built-in ones.
 */
#include "tools/screenshot/sample_views.h"

#include "app/features/floating_ui/widgets/overlay/action_labels.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/base/chip.h"
#include "app/features/floating_ui/widgets/base/content_scroll_area.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/overlay/mini_app_picker.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_body.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_banner.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_busy_panel.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_export_toggle.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_icon_badge.h"
#include "app/features/floating_ui/widgets/overlay/overlay_nav_tile.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_status_dot.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_workspace_scaffold.h"
#include "app/features/floating_ui/widgets/base/segmented_buttons.h"
#include "app/features/floating_ui/widgets/base/spinner.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/base/toggle_switch.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <utility>

namespace quillon::screenshot {

namespace {

// A callback that is set but does nothing. Several samples pass it where a control should look
// usable, and pass an empty callback ({}) where it should look disabled, so the two are not
// interchangeable.
const auto nothing = [] {};

// Constructing the layout with the panel installs it there, so a panel can go through this only
// once. Margin and spacing are handed to Qt as given, without the theme's scaling.
QVBoxLayout* column(QWidget* panel, int margin = 12, int spacing = 10) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

// Returned without a parent; the caller must put it in a layout or a widget that takes it over, or
// it leaks.
QPushButton* button(const QString& text, ButtonStyle style, bool enabled = true) {
    auto* b = new QPushButton(text);
    Theme::setButtonStyle(b, style);
    b->setEnabled(enabled);
    return b;
}

// Icon and button sizes both go through theme.scaled(), so they grow together at UI scale 1.3. The
// icon is drawn in a colour of the current theme, which is why the button is made anew for each
// picture.
QToolButton* helpButton() {
    const Theme& theme = Theme::current();
    auto* b = new QToolButton;
    const int icon = theme.scaled(18);
    b->setIcon(Icons::icon(Icon::helpOutline, theme.colors().onSurfaceVariant, icon));
    b->setIconSize(QSize(icon, icon));
    b->setFixedSize(theme.scaled(32), theme.scaled(32));
    return b;
}

// The entries differ on purpose in their subtitle: one has none and the last has one too long for
// a narrow row, so a picker sample shows both cases. The ids are what selectedId refers to, so
// renaming one here means changing the builders that select it.
std::vector<MiniAppOption> writingOptions() {
    return {
        {"qx_scientific_proofread", "Scientific Proofread", "Fix spelling, grammar and punctuation", Icon::spellcheck},
        {"qx_academic_polish", "Academic Polish", "Smooth the academic tone", Icon::autoFixHigh},
        {"qx_scientific_rewrite", "Scientific Rewrite", "Rewrite for flow and clarity", Icon::editOutlined},
        {"qx_argument_strengthener", "Argument Strengthener", "", Icon::psychologyOutlined},
        {"qx_reviewer_response_drafter", "Reviewer Response Drafter",
         "Draft a point-by-point response to reviewer comments, with the evidence of each revision",
         Icon::rateReviewOutlined},
    };
}

// The parent may be null, as in scaffold(), when the picker is handed on to another widget as a
// child. selected should be one of the ids from writingOptions().
MiniAppPicker* picker(QWidget* parent, const QString& selected) {
    return new MiniAppPicker(
        {.options = writingOptions(), .selectedId = selected, .onSelected = [](const QString&) {}, .key = "writing-tool"},
        parent);
}

// QLineEdit::setText emits textChanged but not textEdited, which Qt keeps for typing by the user.
// The signal is therefore emitted by hand, so that listeners react as they would to a keystroke.
// Both uses open the picker first.
void typeQuery(MiniAppPicker* p, const QString& query) {
    p->searchField()->setText(query);
    Q_EMIT p->searchField()->textEdited(query);
}

// A busy label frozen at `elapsed` into its dot cycle: its cycle starts when it is shown, and the
// clock moves on from the event loop once the panel is up.
OverlayBusyLabel* frozenBusyLabel(const QString& text, std::chrono::milliseconds elapsed) {
    // The clock lambda and the timer lambda share one heap value, since both outlive this
    // function. The label first reads 0 from it and later reads elapsed.
    auto* label = new OverlayBusyLabel({.text = text, .style = std::nullopt, .showSpinner = true});
    auto now = std::make_shared<std::chrono::milliseconds>(0);
    label->setClock([now] { return *now; });
    // A zero timer fires on the next turn of the event loop, which comes in showSample's
    // processEvents rounds, after the panel is shown. Setting the value at once would make elapsed
    // the start of the cycle, and each label would show the first step. With the label as context,
    // the timer is dropped if the label dies first.
    QTimer::singleShot(0, label, [label, now, elapsed] {
        *now = elapsed;
        // Nothing else tells the label that its clock has jumped, so it is asked to update here.
        label->refresh();
    });
    return label;
}

// Zero margin lets the headers run to the panel's edges. The three cover a full header, a title
// that must be shortened and a header without a usable Back.
void buildHeaders(QWidget* panel) {
    auto* layout = column(panel, 0, 12);
    layout->addWidget(new OverlayHeader({.title = "Research Design",
                                         .icon = Icon::architectureOutlined,
                                         .onBack = nothing,
                                         .actions = {helpButton()},
                                         .subtitle = QString("Methodology review with explicit assumptions.")}));
    layout->addWidget(new OverlayHeader({.title = "A title far too long to fit on the single line of the header",
                                         .icon = Icon::editNoteOutlined,
                                         .onBack = nothing,
                                         .actions = {},
                                         .subtitle = std::nullopt}));
    // The empty onBack is the disabled Back named in the sample's description; the other two
    // headers pass a callback.
    layout->addWidget(new OverlayHeader(
        {.title = "Grants & Funding",
         .icon = Icon::accountBalanceOutlined,
         .onBack = {},
         .actions = {helpButton()},
         .subtitle = QString("Call-bound requirements; user budget numbers only. Proposal review separates "
                             "compliance, scientific merit, missing evidence, and improvements.")}));
    // The stretch takes up spare height, so the widgets stay at the top instead of being spread
    // over the panel.
    layout->addStretch(1);
}

// Puts the card-like widgets in both of their states where they have two: plain and highlighted,
// with and without a title or subtitle, enabled and disabled, hint and error.
void buildCards(QWidget* panel) {
    auto* layout = column(panel, 12, 8);
    layout->addWidget(new OverlayCard({.child = new OverlayHint({.text = "A plain card with a hint inside; hints "
                                                                         "wrap freely over several lines.",
                                                                 .isError = false}),
                                       .padding = QMargins(10, 10, 10, 10),
                                       .highlighted = false,
                                       .onTap = {}}));
    layout->addWidget(new OverlayCard({.child = new OverlaySectionLabel({.text = "Highlighted card"}),
                                       .padding = QMargins(10, 10, 10, 10),
                                       .highlighted = true,
                                       .onTap = nothing}));
    // The second toggle has no onChanged, and that alone makes it the disabled one; there is no
    // separate flag for it.
    layout->addWidget(new OverlayFormGroup(
        {.title = QString("Design tool"),
         .children = {new OverlayHint({.text = "Pick a tool, then paste your proposal.", .isError = false}),
                      new OverlayExportToggle({.label = "Include the evidence table", .value = true, .onChanged = [](bool) {}}),
                      new OverlayExportToggle({.label = "Disabled switch", .value = false, .onChanged = {}})},
         .padding = QMargins(10, 10, 10, 10)}));
    layout->addWidget(new OverlayFormGroup(
        {.title = std::nullopt,
         .children = {new OverlayHint({.text = "The request failed: the backend is unreachable.", .isError = true})},
         .padding = QMargins(10, 10, 10, 10)}));
    layout->addWidget(new OverlayNavTile({.title = "Catalog lab",
                                          .subtitle = "Fine-tune built-in tools before shipping",
                                          .icon = Icon::scienceOutlined,
                                          .onTap = nothing}));
    // An empty subtitle, to show the tile's height and alignment without a second line.
    layout->addWidget(
        new OverlayNavTile({.title = "Tile without subtitle", .subtitle = "", .icon = Icon::tune, .onTap = nothing}));
    auto* dots = new QWidget;
    auto* dotsRow = new QHBoxLayout(dots);
    dotsRow->setContentsMargins(4, 0, 0, 0);
    const ColorScheme& c = Theme::current().colors();
    // The first colour is a literal and stays the same in light and dark; the other three come
    // from the current scheme and change with it.
    for (const QColor& color : {QColor(0xFF3D9A6A), c.tertiary, c.error, c.outline}) {
        dotsRow->addWidget(new OverlayStatusDot({.color = color}));
    }
    auto* status = new ElidedLabel("Connected");
    status->setTextRole(&TextStyles::labelLarge);
    // Stretch factor 1 gives the label all the width the dots leave, so the dots stay packed at
    // the left.
    dotsRow->addWidget(status, 1);
    layout->addWidget(dots);
}

// Shows the action bar with each of its parts present and absent: buttons, primary action and busy
// banner. The last row is apart from that and shows steps of the busy label.
void buildActions(QWidget* panel) {
    auto* layout = column(panel, 0, 14);
    auto* banner = new OverlayBusyBanner({.label = "Looking that up", .visible = true});
    // The busy state is set directly through .busy, with no request behind it, so the picture does
    // not depend on timing.
    auto* busyPrimary = new OverlayPrimaryAction({.label = "Get answer",
                                                  .busyLabel = "Looking that up",
                                                  .onPressed = nothing,
                                                  .busy = true,
                                                  .tonal = true,
                                                  .icon = std::nullopt,
                                                  .key = "workbench-run"});
    // This is the bar as it looks during a run: the result buttons are disabled, while Cancel
    // stays enabled.
    layout->addWidget(new OverlayActions({.actions = {button("Replace", ButtonStyle::filled, false),
                                                      button("Copy", ButtonStyle::outlined, false),
                                                      button("Try again", ButtonStyle::outlined, false),
                                                      button("Cancel", ButtonStyle::text)},
                                          .primary = busyPrimary,
                                          .busyBanner = banner}));
    layout->addWidget(new OverlayActions({.actions = {},
                                          .primary = new OverlayPrimaryAction({.label = ActionLabels::writing("qx_academic_polish"),
                                                                               .busyLabel = "Polishing",
                                                                               .onPressed = nothing,
                                                                               .busy = false,
                                                                               .tonal = false,
                                                                               .icon = Icon::autoAwesome}),
                                          .busyBanner = nullptr}));
    // A banner that exists but is not visible, to show whether it still takes up room, unlike the
    // bar above, which has no banner at all.
    layout->addWidget(new OverlayActions({.actions = {button("Copy", ButtonStyle::outlined), button("Close", ButtonStyle::text)},
                                          .primary = nullptr,
                                          .busyBanner = new OverlayBusyBanner({.label = "Hidden", .visible = false})}));
    // A bar with no parts; it must neither fail nor draw anything odd.
    layout->addWidget(new OverlayActions({}));
    auto* frames = new QWidget;
    auto* framesRow = new QHBoxLayout(frames);
    framesRow->setContentsMargins(12, 0, 12, 0);
    // The three labels stand at 0, 400 and 800 ms into the cycle, side by side, so one still
    // picture shows successive steps of the dots.
    for (int step = 0; step < 3; ++step) framesRow->addWidget(frozenBusyLabel("Working", std::chrono::milliseconds(400 * step)));
    layout->addWidget(frames);
    layout->addStretch(1);
}

// No margin or spacing, so the loading state covers the whole panel; the entry in sampleViews()
// gives the sample a height of its own.
void buildBusyPanel(QWidget* panel) {
    auto* layout = column(panel, 0, 0);
    layout->addWidget(new OverlayBusyPanel({.label = "Working on it"}));
}

// The full workspace, used by three samples: alone, under a dialog and under a bottom sheet. A
// change here alters all three sets of pictures. It installs the panel's layout, so it must be
// called once per panel and before anything is opened over it.
QWidget* scaffold(QWidget* panel) {
    auto* layout = column(panel, 0, 0);
    auto* header = new OverlayHeader({.title = "Scientific Writing",
                                      .icon = Icon::biotechOutlined,
                                      .onBack = nothing,
                                      .actions = {helpButton()},
                                      .subtitle = QString("Smooth the academic tone")});
    auto* source = new QPlainTextEdit("Results was significant (p < 0.05) and it show the effect of the treatment.");
    // The fixed height keeps the text field from taking the space of the form below it.
    source->setFixedHeight(90);
    auto* captureRow = new QWidget;
    // A flow layout moves the second button to a new line when the two do not fit side by side, as
    // can happen at the larger UI scale.
    auto* captureLayout = new FlowLayout(captureRow, 6, 6);
    captureLayout->addWidget(new CaptureSelectionButton({.onPressed = nothing, .expand = false}));
    captureLayout->addWidget(button("Upload manuscript", ButtonStyle::outlined));
    // The lambda is called on the spot, so gap is a plain QWidget*, an empty spacer 10 pixels high
    // just like gap2. Two objects are needed, because a widget can have only one place in a
    // layout.
    auto* gap = [] {
        auto* w = new QWidget;
        w->setFixedHeight(10);
        return w;
    }();
    auto* gap2 = new QWidget;
    gap2->setFixedHeight(10);
    // Header, children and actions were all made without a parent and are handed over here; the
    // scaffold itself gets the panel as parent through addWidget.
    auto* s = new ResearchWorkspaceScaffold(
        {.header = header,
         .children = {new OverlayFormGroup({.title = QString("Writing tool"),
                                            .children = {picker(nullptr, "qx_academic_polish")},
                                            .padding = QMargins(10, 10, 10, 10)}),
                      gap,
                      new OverlayFormGroup({.title = QString("Original"), .children = {source, captureRow},
                                            .padding = QMargins(10, 10, 10, 10)}),
                      gap2,
                      new OverlayHint({.text = "Select text in another app, then Capture selection. Passwords and "
                                               "secure fields are never captured.",
                                       .isError = false})},
         .actions = {new OverlayPrimaryAction({.label = ActionLabels::writing("qx_academic_polish"),
                                               .busyLabel = ActionLabels::writingBusy("qx_academic_polish"),
                                               .onPressed = nothing,
                                               .busy = false,
                                               .tonal = false,
                                               .icon = Icon::autoAwesome}),
                     button("Copy", ButtonStyle::outlined, false), button("Close", ButtonStyle::text)},
         .padding = QMargins(12, 6, 12, 8)});
    layout->addWidget(s);
    return s;
}

// Drops the returned widget, so the table in sampleViews() gets a builder with the same signature
// as the others.
void buildScaffold(QWidget* panel) {
    scaffold(panel);
}

void buildPickerClosed(QWidget* panel) {
    auto* layout = column(panel);
    layout->addWidget(picker(panel, "qx_academic_polish"));
    // Disabled through the enabled flag rather than by an empty callback, and with a selected
    // entry that has no subtitle.
    layout->addWidget(new MiniAppPicker({.options = writingOptions(),
                                         .selectedId = "qx_argument_strengthener",
                                         .onSelected = [](const QString&) {},
                                         .enabled = false}));
    layout->addStretch(1);
}

void buildPickerOpen(QWidget* panel) {
    auto* layout = column(panel);
    auto* p = picker(panel, "qx_scientific_rewrite");
    // Opened before it joins the layout, so the panel's height is worked out from the open picker.
    p->toggle();
    layout->addWidget(p);
    layout->addStretch(1);
}

// Two open pickers, one for a query with matches and one for a query with none. Each is opened
// before the query is typed.
void buildPickerSearch(QWidget* panel) {
    auto* layout = column(panel);
    auto* p = picker(panel, "qx_scientific_rewrite");
    p->toggle();
    // The options contain these letters only in other case, as in Reviewer, so matches appear only
    // if the search ignores case.
    typeQuery(p, "REV");
    layout->addWidget(p);
    auto* none = picker(panel, "qx_scientific_rewrite");
    none->toggle();
    // No option contains zzz, so this shows the empty result. The trailing space also puts a query
    // that is not trimmed before the search.
    typeQuery(none, "zzz ");
    layout->addWidget(none);
    layout->addStretch(1);
}

// One row or group for each basic control, in its enabled, disabled and selected states. A new
// base widget can be added as a further block before the closing stretch.
void buildBaseWidgets(QWidget* panel) {
    auto* layout = column(panel, 12, 10);
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 6, 6);
    flow->addWidget(new Chip(Chip::Kind::action, {.label = "Summarise", .icon = Icon::summarizeOutlined, .onPressed = nothing}));
    flow->addWidget(new Chip(Chip::Kind::choice, {.label = "Mic", .selected = true, .onPressed = nothing}));
    flow->addWidget(new Chip(Chip::Kind::choice, {.label = "System", .selected = false, .onPressed = nothing}));
    // No callback, hence the disabled look, next to a selected and an unselected chip that can be
    // pressed.
    flow->addWidget(new Chip(Chip::Kind::choice, {.label = "Both", .selected = false, .onPressed = {}}));
    // A label longer than a chip should grow to, so the picture shows how the chip limits its
    // text.
    flow->addWidget(new Chip(Chip::Kind::action, {.label = "a-very-long-file-name-of-an-uploaded-manuscript.docx",
                                                  .icon = Icon::descriptionOutlined,
                                                  .onPressed = nothing}));
    layout->addWidget(chips);

    auto* switches = new QWidget;
    auto* switchRow = new QHBoxLayout(switches);
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->addWidget(new ToggleSwitch({.value = true, .onChanged = [](bool) {}}));
    switchRow->addWidget(new ToggleSwitch({.value = false, .onChanged = [](bool) {}}));
    // On and disabled at once, since the disabled look must still tell on from off.
    switchRow->addWidget(new ToggleSwitch({.value = true, .onChanged = {}}));
    switchRow->addWidget(new Spinner(16, 2));
    switchRow->addWidget(new Spinner(28, 2.5));
    switchRow->addStretch(1);
    layout->addWidget(switches);

    // selected names a segment by its id, the first member of the entry, and not by its label: the
    // id draft is the segment shown as Create.
    layout->addWidget(new SegmentedButtons({.segments = {{"literature", "Literature", Icon::libraryBooksOutlined},
                                                         {"draft", "Create", Icon::editNote},
                                                         {"read", "Read file", Icon::menuBookOutlined}},
                                            .selected = "draft",
                                            .onSelected = [](const QString&) {}}));
    // The same control without a callback, and with two segments instead of three.
    layout->addWidget(new SegmentedButtons({.segments = {{"stats", "Stats", Icon::queryStats}, {"sheets", "Sheets", Icon::tableChart}},
                                            .selected = "stats",
                                            .onSelected = {}}));

    auto* buttons = new QWidget;
    auto* buttonFlow = new FlowLayout(buttons, 6, 6);
    buttonFlow->addWidget(button("Filled", ButtonStyle::filled));
    buttonFlow->addWidget(button("Tonal", ButtonStyle::tonal));
    buttonFlow->addWidget(button("Outlined", ButtonStyle::outlined));
    buttonFlow->addWidget(button("Text", ButtonStyle::text));
    buttonFlow->addWidget(button("Disabled", ButtonStyle::filled, false));
    buttonFlow->addWidget(new CaptureSelectionButton({.onPressed = {}, .expand = false}));
    layout->addWidget(buttons);

    auto* field = new QLineEdit;
    field->setPlaceholderText("Echo");
    layout->addWidget(field);
    auto* focused = new QLineEdit("Focused field");
    layout->addWidget(focused);
    // The field must already be in the panel: Qt then remembers it as the panel's focus widget and
    // gives it focus once showSample activates the window. With focus set on a field that has no
    // parent yet, the ring could be missing from the picture.
    focused->setFocus();

    auto* one = new ElidedLabel("One line that is much too long to fit and is therefore cut with an ellipsis", 1);
    auto* two = new ElidedLabel(
        "Two lines at most: this text goes on and on so that it needs a third line, which is cut with an ellipsis "
        "at the end of the second line.",
        2);
    // The colour is named by a pointer to a ColorScheme member instead of a colour value, so it is
    // looked up in the theme.
    two->setColorRole(&ColorScheme::onSurfaceVariant);
    layout->addWidget(one);
    layout->addWidget(two);

    auto* scroll = new ContentScrollArea;
    // The sentence has 54 characters, so six copies make 324, enough to wrap past the 60 pixel
    // limit set below and make the area scroll. A shorter text would show only the case where
    // everything fits.
    auto* long_ = new ElidedLabel(QString("A scroll area as tall as its content up to 60 pixels. ").repeated(6),
                                  ElidedLabel::kUnlimitedLines);
    scroll->setContent(long_);
    scroll->setHeightLimits(20, 60);
    layout->addWidget(new OverlayCard({.child = scroll, .padding = QMargins(10, 10, 10, 10), .highlighted = false, .onTap = {}}));
    layout->addStretch(1);
}

// Returns a widget without a parent for PanelDialogHost to take over. Spacing is 0 because each
// gap is added by hand, which lets the title row and the paragraphs have different ones.
QWidget* helpContent() {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 14, 16, 8);
    layout->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(Icon::analyticsOutlined, Theme::current().colors().primary, 18, 1.0));
    titleRow->addWidget(icon);
    titleRow->addSpacing(8);
    auto* title = new ElidedLabel("Data & Statistics");
    title->setTextRole(&TextStyles::titleSmall);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);
    layout->addSpacing(10);
    // The strings are decoded as UTF-8 because one of them holds an em dash, which takes several
    // bytes; reading them as Latin-1 would garble it.
    for (const char* line : {"Upload CSV/XLSX, inspect variables, then approve a library analysis.",
                             "Means, p-values, and coefficients come from pandas/SciPy/statsmodels \u2014 never invented.",
                             "Missing values and outliers are reported, not silently removed.",
                             "Sheets mode keeps Vornik spreadsheet planning tools."}) {
        auto* label = new ElidedLabel(QString::fromUtf8(line), ElidedLabel::kUnlimitedLines);
        label->setTextRole(&TextStyles::bodySmall);
        layout->addWidget(label);
        layout->addSpacing(6);
    }
    auto* close = button("Close", ButtonStyle::text);
    // Nothing is connected to this button, so pressing it would not close the dialog; the sample
    // only needs its look.
    close->setObjectName("category-help-close");
    layout->addWidget(close, 0, Qt::AlignRight);
    return content;
}

// The workspace is built first, because the dialog is opened on the same panel and should lie over
// finished content.
void buildDialog(QWidget* panel) {
    scaffold(panel);
    PanelDialogHost::forPanel(panel)->open(helpContent(),
                                           {.kind = PanelDialogKind::dialog, .maxWidth = 300, .insets = QMargins(22, 28, 22, 28)});
}

// Like buildDialog, but with the sheet kind, and with width limit and insets left at their
// defaults.
void buildSheet(QWidget* panel) {
    scaffold(panel);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(8, 16, 8, 16);
    // A long title wraps to a second line rather than being cut.
    auto* title = new ElidedLabel("Download formatted document", 2);
    title->setTextRole(&TextStyles::titleMedium);
    title->setContentsMargins(12, 0, 12, 8);
    layout->addWidget(title);
    // Both tiles get a callback that does nothing, so they look enabled although no download is
    // behind them.
    const auto entry = [](Icon icon, const QString& titleText, const QString& subtitle) {
        return new OverlayNavTile({.title = titleText, .subtitle = subtitle, .icon = icon, .onTap = [] {}});
    };
    layout->addWidget(entry(Icon::descriptionOutlined, "Word (.docx)", "Editable document"));
    layout->addWidget(entry(Icon::pictureAsPdfOutlined, "PDF (.pdf)", "Print-ready document"));
    PanelDialogHost::forPanel(panel)->open(content, {.kind = PanelDialogKind::bottomSheet});
}

// Draws the whole icon table, so an icon added to Icons::all() shows up without a change here. Ten
// columns take 10 × 28 for the labels, 9 × 6 for the gaps and 2 × 12 for the margins, 358 pixels
// in all; larger cells or more columns need a wider panel.
void buildIcons(QWidget* panel) {
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setSpacing(6);
    constexpr int kColumns = 10;
    int i = 0;
    for (const IconInfo& info : Icons::all()) {
        auto* label = new QLabel;
        label->setFixedSize(28, 28);
        label->setAlignment(Qt::AlignCenter);
        // Goes by the ending of the icon's name, so an outlined icon named differently would be
        // drawn in the normal text colour.
        const bool outlined = info.name.ends_with("_outlined");
        // The label's own pixel ratio is passed on, so the icons stay sharp when the tool runs
        // with a --pixel-ratio above 1.
        label->setPixmap(Icons::pixmap(info.icon, outlined ? Theme::current().colors().primary : Theme::current().colors().onSurface,
                                       24, label->devicePixelRatioF()));
        // The length is passed along because a string view need not end in a null character.
        label->setToolTip(QString::fromLatin1(info.name.data(), static_cast<qsizetype>(info.name.size())));
        // Fills row by row: the icon with index 23 goes to row 2, column 3, both counted from 0.
        grid->addWidget(label, i / kColumns, i % kColumns);
        ++i;
    }
}


// A result as the backend writes it: every block kind, inline marks, a title span, a link, a
// table wider than the panel and backend text that looks like HTML (shown as typed).
const QString kFormattedSample = QStringLiteral(
    "# Findings\n"
    "The trial reports **significant** effects on *recall* and `p < 0.05`; see "
    "[the protocol](https://example.test/protocol) for the method.\n"
    "\n"
    "Key finding: effect sizes were moderate and stable across sites.\n"
    "\n"
    "## Participants\n"
    "- 120 adults, recruited in two waves\n"
    "- Outcome: **delayed recall** after 24 hours\n"
    "- A long item that wraps over more than one line in the narrow panel, to show the hanging "
    "indent of list items\n"
    "\n"
    "3. Pre-register the analysis plan\n"
    "7) Power the replication for d = 0.3\n"
    "\n"
    "### Results by group\n"
    "| Measure | Group A | Group B | Difference | Confidence interval | Notes |\n"
    "|---|:-:|:-:|---:|---|---|\n"
    "| Recall | 0.61 | 0.54 | 0.07 | 0.02 to 0.12 | pre-registered |\n"
    "| Latency (ms) | 812 | 845 | -33 |\n"
    "\n"
    "```python\n"
    "def effect(a, b):\n"
    "    return (mean(a) - mean(b)) / pooled_sd(a, b)\n"
    "```\n"
    "\n"
    "> Replication matters more than novelty; a single trial is a hint, not a finding.\n"
    "\n"
    "**Next steps:**\n"
    "Backend text is never mark-up: <img src=x> and <a href=\"y\">this</a> stay as typed.");

// The sample text has uneven parts as well: its table has six columns but the Latency row only
// four cells, and its numbered items are 3. and 7). The picture therefore also shows how short
// rows and unusual numbering come out.
void buildFormattedOutput(QWidget* panel) {
    auto* layout = column(panel, 12, 10);
    // No maxHeight, so the whole text is in the picture instead of a scrolled part of it.
    layout->addWidget(new FormattedOutputView(
        {.text = kFormattedSample, .maxHeight = std::nullopt, .padding = QMargins(10, 10, 10, 10), .framed = true}));
    layout->addStretch(1);
}

// An answer caught mid-stream, delta by delta: finished blocks above, and a last block still
// open (a table whose rows are arriving, then a paragraph cut mid-word).
void buildFormattedStreaming(QWidget* panel) {
    auto* layout = column(panel, 12, 10);
    auto* caption = new OverlaySectionLabel({.text = "Streaming: the last block is still open"});
    layout->addWidget(caption);
    const QString answer = QStringLiteral(
        "## Summary\n"
        "The draft argues that sleep consolidates *declarative* memory.\n"
        "\n"
        "- Strength: a clear hypothesis\n"
        "- Weakness: one site only\n"
        "\n"
        "| Claim | Evidence |\n"
        "|---|---|\n"
        "| Sleep helps recall | two trials |\n"
        "| Effect is large | not yet sh");
    // Starts with no text, because the content has to come through appendText, the path a streamed
    // answer takes. Passing the whole answer here would not exercise that.
    auto* streaming = new FormattedOutputView(
        {.text = {}, .maxHeight = 320.0, .padding = QMargins(10, 10, 10, 10), .framed = true});
    // The cuts fall without regard to the markup. The answer has 230 characters, so it arrives as
    // 64, 64, 64 and 38, and the first piece ends just before the closing asterisk of
    // *declarative*.
    constexpr qsizetype kDeltaChars = 64;
    for (qsizetype at = 0; at < answer.size(); at += kDeltaChars) {
        // The last piece is shorter than the others, and sliced() must not be asked for more than
        // is left; std::min sees to that.
        streaming->appendText(QStringView(answer).sliced(at, std::min(kDeltaChars, answer.size() - at)));
    }
    layout->addWidget(streaming);
    // Only white space, to show what the view draws for a result that is blank but not an empty
    // string.
    auto* empty = new FormattedOutputView({.text = QStringLiteral(" \n "), .maxHeight = 140.0,
                                           .padding = QMargins(10, 10, 10, 10), .framed = true});
    layout->addWidget(empty);
    layout->addWidget(new FormattedOutputView({.text = QStringLiteral("Unframed, no padding: a **short** answer."),
                                               .maxHeight = std::nullopt, .padding = QMargins(), .framed = false}));
    layout->addStretch(1);
}

// The list is a local static, so it is created on the first call. Registrars that are global
// objects in other source files run before main in no fixed order, and a plain global here might
// not be constructed yet when they add to it.
std::vector<std::pair<std::string, std::vector<SampleView>>>& areaSamples() {
    static std::vector<std::pair<std::string, std::vector<SampleView>>> areas;
    return areas;
}

}  // namespace

// Registering is all the constructor does; the object itself keeps nothing. It must run before
// sampleViews() is called, since that call copies what is registered at that moment. The area name
// is used only for sorting.
SampleRegistrar::SampleRegistrar(const char* area, std::vector<SampleView> views) {
    areaSamples().emplace_back(area, std::move(views));
}

// Builds a fresh list on each call. No widget is made here; the builders run only when showSample
// calls them. A view's name selects it with --view and is also the start of its picture's file
// name, so it must be unique across all areas: of two views with the same name, the later would
// overwrite the pictures of the earlier. Entries that end in two numbers give their own size, the
// others keep the defaults of SampleView.
std::vector<SampleView> sampleViews() {
    std::vector<SampleView> views = {
        {"overlay-header", "headers: with actions and subtitle, long title, disabled Back and long subtitle", buildHeaders},
        {"overlay-cards", "cards, form groups, hints, nav tiles, export toggles, status dots", buildCards},
        {"overlay-actions", "action bars: busy banner and busy primary; primary only; hidden banner; empty; busy dots",
         buildActions},
        {"overlay-busy-panel", "the whole-panel loading state", buildBusyPanel, 360, 220},
        {"research-workspace-scaffold", "a workspace frame with header, picker, form and actions", buildScaffold, 360, 560},
        {"mini-app-picker", "closed pickers, enabled and disabled", buildPickerClosed},
        {"mini-app-picker-open", "an open picker", buildPickerOpen},
        {"mini-app-picker-search", "searches with matches and without", buildPickerSearch},
        {"base-widgets", "chips, switches, spinners, segmented buttons, buttons, fields, elided labels", buildBaseWidgets},
        {"panel-dialog", "an in-panel dialog over a workspace", buildDialog, 360, 560},
        {"bottom-sheet", "an in-panel bottom sheet over a workspace", buildSheet, 360, 560},
        {"icons", "every icon of the table (outlined ones in the primary colour)", buildIcons},
        {"formatted-output", "a framed result: headings, lists, a title span, a link, a wide table, code, a quote",
         buildFormattedOutput},
        {"formatted-output-streaming", "a result caught mid-stream with its last block open; blank; unframed",
         buildFormattedStreaming},
    };
    // A copy, so sorting leaves the registered order alone.
    auto areas = areaSamples();
    // Registration order can change with the way the program is linked; sorting by area keeps the
    // list and the output order the same. Two areas should not share a name, because std::sort
    // promises no order between equal ones.
    std::sort(areas.begin(), areas.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Within an area the views keep the order in which they were registered, and all of them
    // follow the built-in ones.
    for (const auto& [area, samples] : areas) views.insert(views.end(), samples.begin(), samples.end());
    return views;
}

}  // namespace quillon::screenshot
