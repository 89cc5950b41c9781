/*
 * Builds a settings group with a row holding the current shortcut text and a button, and an error
 * hint under that row. The button only asks the shell controller to start recording. The outcome
 * comes back through the shell listener, which runs apply() to redraw text and hint from the shell
 * state and the preferences, so the section keeps no copy of either.
 */
#include "app/features/floating_ui/widgets/panels/shortcut_settings.h"

#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/overlay/overlay_child_list.h"
#include "app/features/floating_ui/widgets/overlay/overlay_form_group.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillon {

ShortcutSettings::ShortcutSettings(ProviderContainer& container, QWidget* parent)
    : SettingsSection(container, parent) {
    auto* row = new QWidget(this);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(kGap);
    _text = new ElidedLabel(QString(), 1, row);
    _text->setObjectName(QStringLiteral("shortcut-text"));
    _text->setTextRole(&TextStyles::bodyLarge);
    _text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    rowLayout->addWidget(_text, 1, Qt::AlignVCenter);
    _change = new QPushButton(QStringLiteral("Change"), row);
    _change->setObjectName(QStringLiteral("shortcut-change"));
    _change->setCursor(Qt::PointingHandCursor);
    Theme::setButtonStyle(_change, ButtonStyle::text);
    connect(_change, &QPushButton::clicked, this, [this] { shell().setHotkeyCapture(); });
    rowLayout->addWidget(_change, 0, Qt::AlignVCenter);

    _error = new OverlayHint(this);
    _error->setObjectName(QStringLiteral("shortcut-error"));

    _group = new OverlayFormGroup({.title = QStringLiteral("Shortcut"), .children = {row, _error}}, this);
    _group->setObjectName(QStringLiteral("settings-shortcut"));
    column()->addWidget(_group);

    // Listening and the first apply() come last because apply() writes to _text and _error, which
    // must exist by then.
    _shellListener = shell().listen([this](const FloatingShellState&) { apply(); });
    apply();
}

ShortcutSettings::~ShortcutSettings() = default;

void ShortcutSettings::apply() {
    const FloatingShellState& state = shell().state();
    const UiPreferences prefs = preferences();
    // Recording wins over the stored shortcut, so the prompt stays up until the shell leaves that
    // state.
    _text->setText(state.hotkeyCapture() ? QString::fromUtf8(kShortcutRecordingText) : prefs.hotkey.display());
    const std::optional<QString>& error = state.hotkeyError();
    // Without an error the hint is emptied as well as hidden, so an old reason does not linger in
    // it.
    _error->apply({.text = error.value_or(QString()), .isError = true});
    OverlayChildList::setShown(_error, error.has_value());
}

}  // namespace quillon
