// The shell's samples: the orb in each of its looks, the panel frame with and without size
// controls, the open size menu and an open drop-down.
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/shell/orb_view.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "tools/screenshot/sample_views.h"

#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillon::screenshot {

namespace {

// Lays out the shell's pieces at fixed positions on a bare panel: a row of orbs, the assistant
// frame and two drop-down fields. The frame samples share buildFrame(), which puts sampleContent()
// into the frame and adds a size menu on request. The samples that show something open build their
// widgets first and open it from a zero timer, once the builder has returned and the event loop
// runs. Positions and the sample sizes in the registrar depend on each other, so change them
// together.
constexpr int kOrbSize = 56;
// Leaves (150 - 56) / 2 = 47 pixels on each side of an orb for what it paints around itself.
constexpr int kOrbCell = 150;

// One orb of each look in a row, each in a cell wide enough for its halo and glow.
void buildOrbs(QWidget* panel) {
    struct Look {
        const char* name;
        OrbLooks looks;
    };
    // The registrar sets the sample's width to five cells, so a look added here needs a wider
    // sample there or it falls outside the panel.
    const std::vector<Look> looks = {{"idle", {}},
                                     {"open", {.expanded = true}},
                                     {"busy", {.busy = true}},
                                     {"recording", {.recording = true}},
                                     {"recording, busy", {.recording = true, .busy = true}}};
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const int x = static_cast<int>(i) * kOrbCell;
        auto* orb = new OrbView({}, panel);
        // The orb is centred in its cell: for the third look x is 300 and the orb starts at 347.
        // It ends at y = 96, which leaves 34 pixels before the label at 130.
        orb->setGeometry(x + (kOrbCell - kOrbSize) / 2, 40, kOrbSize, kOrbSize);
        orb->setLooks(looks[i].looks);
        auto* label = new QLabel(QString::fromLatin1(looks[i].name), panel);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(x, 130, kOrbCell, 20);
    }
}

// Returns a button without a parent; the frame receives it through setSizeMenuButton(). The 18
// pixel icon in a 24 pixel button leaves 3 pixels on each side.
QToolButton* sizeButtonLook() {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(Icons::icon(Icon::aspectRatio, Theme::current().colors().onSurfaceVariant, 18));
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(24, 24);
    return button;
}

QWidget* sampleContent() {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* title = new QLabel(QStringLiteral("Grant proposal"));
    title->setFont(Theme::current().text().titleMedium.font());
    title->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(title);
    auto* body = new QLabel(QStringLiteral("The content sits below the drag bar and is clipped to the card."));
    body->setWordWrap(true);
    body->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(body);
    layout->addStretch(1);
    // A square action bar: the card's corners must cut it.
    auto* bar = new QWidget;
    // A plain widget does not fill its own background by default; with this set it is painted in
    // the palette's Window colour, which is changed next.
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, Theme::current().colors().primaryContainer);
    bar->setPalette(palette);
    bar->setFixedHeight(48);
    layout->addWidget(bar);
    // No margin at the sides or the bottom, so the action bar reaches the card's rounded corners.
    // The labels carry their own 16 pixel side margins for that reason.
    layout->setContentsMargins(0, 12, 0, 0);
    return content;
}

FloatingAssistantPanel* buildFrame(QWidget* panel, bool sizeControls) {
    auto* frame = new FloatingAssistantPanel({}, panel);
    // In the 380 by 450 samples this leaves 40 pixels on the left and right, 30 above and 60
    // below, room for the shadow.
    frame->setGeometry(40, 30, 300, 360);
    frame->setContent(sampleContent());
    if (sizeControls) {
        QToolButton* button = sizeButtonLook();
        PanelMenu* menu = PanelMenu::attachTo(button);
        // The tick is part of the label text, not a checked state. It is outside Latin-1, so the
        // labels are read as UTF-8.
        for (const char* label : {"Compact", "Comfortable  \u2713", "Wide", "Large"}) {
            menu->addEntry(QString::fromUtf8(label));
        }
        frame->setSizeMenuButton(button);
    }
    frame->setShowSizeControls(sizeControls);
    return frame;
}

void openSizeMenu(QWidget* panel) {
    FloatingAssistantPanel* frame = buildFrame(panel, true);
    // The frame is the timer's context, so the click is dropped if the frame is deleted first. The
    // button is fetched back from the drag bar, and the menu attached in buildFrame() opens on its
    // click.
    QTimer::singleShot(0, frame, [frame] {
        auto* button = qobject_cast<QToolButton*>(frame->dragHandle()->trailing());
        if (button) button->click();
    });
}

void openDropDown(QWidget* panel) {
    // Marked before the menu opens, so the panel is already known as its bounds when the list is
    // placed.
    PanelMenu::markAsBounds(panel);
    auto* caption = new QLabel(QStringLiteral("Citation style"), panel);
    caption->setGeometry(20, 16, 200, 20);
    auto* field = new PanelDropDownField(panel);
    field->setGeometry(20, 40, 240, PanelDropDownField::kHeight);
    field->setOptions({"APA 7th edition", "Chicago author-date", "Harvard", "Vancouver"});
    field->setCurrentIndex(1);
    // A second field near the bottom edge: its list would open upward.
    auto* low = new PanelDropDownField(panel);
    low->setGeometry(20, 250, 240, PanelDropDownField::kHeight);
    low->setOptions({"English (UK)", "English (US)"});
    // Only the upper field is opened; the lower one stays closed.
    QTimer::singleShot(0, field, [field] { field->openMenu(); });
}

const SampleRegistrar registrar(
    "shell",
    {{"shell-orbs", "the orb: idle, open, busy, recording, recording while busy", buildOrbs, 5 * kOrbCell, 170},
     {"shell-frame", "the panel frame without size controls: drag bar, clipped content, shadow",
      [](QWidget* panel) { buildFrame(panel, false); }, 380, 450},
     {"shell-frame-size-controls", "the panel frame of a workspace: size menu button and grip",
      [](QWidget* panel) { buildFrame(panel, true); }, 380, 450},
     {"shell-size-menu-open", "the open size menu in the drag bar", openSizeMenu, 380, 450},
     {"shell-drop-down-open", "an open drop-down field", openDropDown, 300, 300}});

}  // namespace

}  // namespace quillon::screenshot
