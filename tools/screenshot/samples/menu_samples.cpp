// The category menu's samples: without a selection, with a captured e-mail (selection line,
// personal row, recommended row), after a failed capture, and a tile's tooltip.
#include "app/features/floating_ui/widgets/base/delayed_tooltip.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/shell/floating_menu.h"
#include "tools/screenshot/sample_views.h"

#include <QTimer>
#include <QVBoxLayout>

namespace quillon::screenshot {

namespace {

// Builds the category menu in four states for screenshots. Each builder receives an empty panel
// and fills it through buildMenu, which hands the menu to the panel as its child, so the returned
// pointer is for further set-up and must not be deleted. The registrar at the end pairs each
// sample name with a builder function and a size; it is constructed during static initialisation,
// so it may hold functions but must not create widgets itself.
constexpr int kMenuWidth = 400;
constexpr int kMenuHeight = 640;

FloatingMenu* buildMenu(QWidget* panel, FloatingMenu::Fields fields) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* menu = new FloatingMenu(std::move(fields), panel);
    layout->addWidget(menu);
    return menu;
}

// The text carries line breaks, a double space and literal tag characters, so the selection line
// has to cope with all three in one picture.
SelectionContext emailContext() {
    return SelectionContext::fromMap({{"text", "Hi Sam,\n\n  could you send the <b>revised</b> draft by Friday?\nThanks"},
                                      {"appKind", "outlook"},
                                      {"windowTitle", "Inbox - Outlook"}});
}

void buildEmpty(QWidget* panel) { buildMenu(panel, {}); }

void buildRows(QWidget* panel) {
    // One entry has its flag off and one name contains markup, which should stay visible as typed
    // text if names are drawn plain.
    buildMenu(panel, {.personalApps = {{QStringLiteral("p1"), QStringLiteral("Lab notes"), true},
                                       {QStringLiteral("p2"), QStringLiteral("Disabled tool"), false},
                                       {QStringLiteral("p3"), QStringLiteral("<b>Reviewer</b> reply"), true},
                                       {QStringLiteral("p4"), QStringLiteral("Abstract trimmer"), true}},
                      .selectionContext = emailContext()});
}

void buildFailure(QWidget* panel) {
    buildMenu(panel, {.failure = QStringLiteral("The shortcut cannot read a password field.")});
}

void buildTooltip(QWidget* panel) {
    FloatingMenu* menu = buildMenu(panel, {});
    // The zero timer fires once the event loop turns, after this builder has returned; with the
    // menu as context object, the call is dropped if the menu is destroyed first.
    QTimer::singleShot(0, menu, [menu] {
        // Index 2 is the third tile, so the menu must have at least three.
        if (DelayedTooltip* tip = DelayedTooltip::of(menu->tiles().at(2))) tip->showNow();
    });
}

const SampleRegistrar registrar(
    "menu",
    {{"menu-empty", "the category menu without a selection: instruction and the fallback tools", buildEmpty,
      kMenuWidth, kMenuHeight},
     {"menu-rows", "the menu on a captured e-mail: selection line, personal row, recommended row", buildRows,
      kMenuWidth, kMenuHeight},
     {"menu-failure", "the menu after a failed capture: the error line", buildFailure, kMenuWidth, kMenuHeight},
     {"menu-tile-tooltip", "a category tile's three-line tooltip", buildTooltip, kMenuWidth, kMenuHeight}});

}  // namespace

}  // namespace quillon::screenshot
