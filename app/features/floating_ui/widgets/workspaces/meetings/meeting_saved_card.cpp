/*
 * Shows one meeting as a title, a detail line and two buttons, in a card that can be reused for
 * another meeting. The constructor builds the widgets and connects the buttons once; `apply`
 * replaces `_fields` and refreshes the texts. The click handlers look up the id and the callback
 * in `_fields` at the moment of the click, so they follow whichever meeting was applied last.
 */
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_saved_card.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillon {

namespace {

// Limits both the title and the detail, which keeps cards in a list at a similar height.
constexpr int kTextLines = 2;

}  // namespace

MeetingSavedCard::MeetingSavedCard(QWidget* parent) : QWidget(parent) {
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    _title = new ElidedLabel(QString(), kTextLines, inner);
    _title->setObjectName(QStringLiteral("saved-meeting-title"));
    _title->setTextRole(&TextStyles::titleSmall);
    _detail = new ElidedLabel(QString(), kTextLines, inner);
    _detail->setObjectName(QStringLiteral("saved-meeting-detail"));
    _detail->setTextRole(&TextStyles::bodySmall);
    _detail->setColorRole(&ColorScheme::onSurfaceVariant);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    _open = makeStyledButton(QStringLiteral("Open"), QStringLiteral("saved-meeting-open"), ButtonStyle::text, inner);
    _delete = makeStyledButton(QStringLiteral("Delete"), QStringLiteral("saved-meeting-delete"), ButtonStyle::text,
                               inner);
    // An empty callback makes the button do nothing. Nothing is captured but the card, so applying
    // another meeting needs no new connection.
    connect(_open, &QPushButton::clicked, this, [this] {
        if (_fields.onOpen) _fields.onOpen(_fields.meeting.id);
    });
    connect(_delete, &QPushButton::clicked, this, [this] {
        if (_fields.onDelete) _fields.onDelete(_fields.meeting.id);
    });
    // Pushes both buttons to the right edge.
    buttons->addStretch(1);
    buttons->addWidget(_open);
    buttons->addWidget(_delete);
    column->addWidget(_title);
    column->addWidget(_detail);
    column->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OverlayCard({.child = inner, .padding = QMargins(10, 8, 6, 2)}, this));
}

MeetingSavedCard::~MeetingSavedCard() = default;

// Stores the fields first, as the parameter is empty after the move and the lines below read the
// member.
void MeetingSavedCard::apply(Fields fields) {
    _fields = std::move(fields);
    // The name changes with the meeting: id "42" gives "saved-meeting-42", so a reused card is
    // found under its current meeting.
    setObjectName(QStringLiteral("saved-meeting-") + _fields.meeting.id);
    _title->setText(_fields.meeting.title);
    const QString detail = _fields.meeting.savedDetail();
    _detail->setText(detail);
    // An empty detail is hidden so that it leaves no blank row between the title and the buttons.
    _detail->setVisible(!detail.isEmpty());
}

}  // namespace quillon
