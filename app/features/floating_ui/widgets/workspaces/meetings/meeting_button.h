// meetingButton: a push button of the note-taker screen in one of the theme's button looks, with
// its key as the object name and the pointing-hand cursor. UI thread only; owned by `parent`.
#pragma once

#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QString>

class QPushButton;
class QWidget;

namespace quillon {

QPushButton* meetingButton(const QString& label, const QString& key, ButtonStyle style, QWidget* parent);

}  // namespace quillon
