// The multi-line text field of the grants and research communication workspaces: plain text, Tab
// moves the focus on, lines wrap at the field's width, and the field grows with its text from
// `minLines` to `maxLines` lines, then scrolls.
//
// Owned by its parent widget; UI thread only.
#pragma once

#include <QString>

class QPlainTextEdit;
class QWidget;

namespace quillon {

QPlainTextEdit* makeResearchTextField(const QString& key, int minLines, int maxLines, QWidget* parent);

}  // namespace quillon
