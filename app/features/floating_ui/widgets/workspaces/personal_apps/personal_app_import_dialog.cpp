/*
 * Builds a column of title, definition box, note line and two buttons, and ends by handing a value
 * to PanelDialogHost. The box tells the dialog when its note changes, and the dialog copies that
 * note into the line below. Both buttons close through the same host call; only the import button
 * adds the box's definition, so the caller tells the two apart by whether a value comes back.
 */
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_app_import_dialog.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/personal_definition_field.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

PersonalAppImportDialog::PersonalAppImportDialog(std::function<void()> onFieldTap, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("personal-import-dialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kGap);
    _title = new ElidedLabel(QStringLiteral("Import tool"), 1, this);
    _title->setTextRole(&TextStyles::titleMedium);
    column->addWidget(_title);

    _field = new PersonalDefinitionField(kMinLines, kMaxLines, this);
    _field->setObjectName(QStringLiteral("personal-import-field"));
    _field->setPlaceholderText(QStringLiteral("Paste an brindlex-tool definition"));
    _field->setAccessibleName(QStringLiteral("Tool definition"));
    _field->setOnTap(std::move(onFieldTap));
    column->addWidget(_field);
    _note = new OverlayHint(this);
    _note->setObjectName(QStringLiteral("personal-import-note"));
    // Starts hidden, as the box has no note yet; a hidden widget takes no room in the layout.
    _note->hide();
    column->addWidget(_note);
    // The callback carries no argument, so the note is read back from the box. An empty text hides
    // the line again, for instance when a short text replaces a kept one.
    _field->setOnNote([this] {
        const PersonalDefinitionField::Note& note = _field->note();
        _note->apply({.text = note.text, .isError = note.isError});
        _note->setVisible(!note.text.isEmpty());
    });

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    _cancel = new QPushButton(QStringLiteral("Cancel"), this);
    _cancel->setObjectName(QStringLiteral("personal-import-cancel"));
    Theme::setButtonStyle(_cancel, ButtonStyle::text);
    _import = new QPushButton(QStringLiteral("Import"), this);
    _import->setObjectName(QStringLiteral("personal-import-confirm"));
    Theme::setButtonStyle(_import, ButtonStyle::filled);
    for (QPushButton* button : {_cancel, _import}) {
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, [this] { PanelDialogHost::closeFrom(this); });
    // The definition is read at the press, not when the dialog is built, so it holds the latest
    // edits or a text filled in by the panel.
    connect(_import, &QPushButton::clicked, this,
            [this] { PanelDialogHost::closeFrom(this, QVariant(_field->definition())); });
}

}  // namespace quillon
