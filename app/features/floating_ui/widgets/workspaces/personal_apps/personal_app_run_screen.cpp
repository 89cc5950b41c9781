/*
 * Lays out a scrolling column with an input group and a result group, while the buttons live in an
 * action bar handed in by the owner. The constructor builds it all once; apply() then takes a full
 * set of fields and decides which parts show, which buttons the bar gets and whether a run is
 * under way. Presses go back to the owner through the handlers in the latest fields, so nothing is
 * run, copied or saved here.
 */
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_run_screen.h"

#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/action_labels.h"
#include "app/features/floating_ui/widgets/overlay/capture_selection_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_actions.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_primary_action.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_output_box.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace quillon {

// The bar must be there already: the four buttons are made as its children, not as children of
// this screen, though the connections end with the screen.
PersonalAppRunScreen::PersonalAppRunScreen(OverlayActions* bar, QWidget* parent) : QWidget(parent), _bar(bar) {
    setObjectName(QStringLiteral("personal-runner"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(12, 6, 12, 8);
    bodyColumn->setSpacing(kGap);
    auto* textLabel = new OverlaySectionLabel({.text = QStringLiteral("Text")}, body);
    // Left empty here, with a margin-free layout ready for the text input to be placed in it.
    _textSlot = new QWidget(body);
    auto* slotLayout = new QVBoxLayout(_textSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    _capture = new CaptureSelectionButton(body);
    auto* inputGroup =
        new OverlayFormGroup({.title = QStringLiteral("Input"), .children = {textLabel, _textSlot, _capture}}, body);
    bodyColumn->addWidget(inputGroup);
    // The padding lies outside the scrolling text, as round the research results, so a long
    // result scrolled part of the way keeps clear of the box's edges.
    _result = new FormattedOutputView({.maxHeight = kResultMaxHeight - 2 * ResearchOutputBox::kPadding}, nullptr);
    _result->setObjectName(QStringLiteral("personal-result"));
    _resultBox = new ResearchOutputBox(_result, nullptr);
    _resultGroup = new OverlayFormGroup({.title = QStringLiteral("Result"), .children = {_resultBox}}, body);
    bodyColumn->addWidget(_resultGroup);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    // Comes after setWidget on purpose, because QScrollArea::setWidget turns the widget's
    // background filling on. Moved above it, this line would be undone and the body would paint
    // over the panel's background.
    body->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    _runButton = new OverlayPrimaryAction(_bar);
    _copyButton = makeStyledButton(QStringLiteral("Copy"), QStringLiteral("personal-copy"), ButtonStyle::outlined, _bar);
    _insertButton = makeStyledButton(QStringLiteral("Insert"), QStringLiteral("personal-insert"), ButtonStyle::outlined,
                                     _bar);
    _downloadButton = makeStyledButton(QStringLiteral("Download"), QStringLiteral("personal-download"),
                                       ButtonStyle::outlined, _bar);
    // Makes a slot that looks up the handler at the press, so the three connections made once
    // follow each apply(). The handler is copied first, as it may bring new fields and so replace
    // the one that is running.
    const auto forward = [this](std::function<void()> Fields::*press) {
        return [this, press] {
            auto onPress = _fields.*press;
            if (onPress) onPress();
        };
    };
    connect(_copyButton, &QPushButton::clicked, this, forward(&Fields::onCopy));
    connect(_insertButton, &QPushButton::clicked, this, forward(&Fields::onInsert));
    connect(_downloadButton, &QPushButton::clicked, this, forward(&Fields::onDownload));
}

void PersonalAppRunScreen::apply(Fields fields) {
    _fields = std::move(fields);
    // While a run is going the button gets an empty handler, so no new selection can be captured
    // through it.
    _capture->apply({.onPressed = _fields.busy ? std::function<void()>() : _fields.onCapture});
    _resultGroup->setVisible(!_fields.output.isEmpty());
    // Set only when it differs, so an apply() that changes other fields, such as busy, does not
    // lay the same result out again.
    if (_result->text() != _fields.output) _result->setText(_fields.output);
    _runButton->apply({.label = ActionLabels::personal(_fields.toolName),
                       .busyLabel = QStringLiteral("Running tool"),
                       .onPressed = _fields.onRun,
                       .busy = _fields.busy,
                       .key = QStringLiteral("personal-run")});
    // The order of the checks is the order in the bar. With copy and export allowed but insert
    // not, the list is Copy, Download.
    std::vector<QWidget*> actions;
    if (_fields.allowCopy) actions.push_back(_copyButton);
    if (_fields.allowInsert) actions.push_back(_insertButton);
    if (_fields.allowExport) actions.push_back(_downloadButton);
    for (QPushButton* button : {_copyButton, _insertButton, _downloadButton}) {
        // The bar stays the parent of all three buttons whether listed or not, so one left out is
        // hidden explicitly, and one allowed again is shown.
        button->setVisible(std::find(actions.begin(), actions.end(), button) != actions.end());
    }
    _bar->apply({.actions = std::move(actions), .primary = _runButton});
}

}  // namespace quillon
