// makeStyledButton: the push button of every view: a label (none for a button that shows only an
// icon), its key as the object name, one of the theme's looks and the pointing-hand cursor.
// Owned by `parent`; UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QString>

class QPushButton;
class QWidget;

namespace quillon {

QPushButton* makeStyledButton(const QString& label, const QString& key, ButtonStyle style, QWidget* parent);

}  // namespace quillon
