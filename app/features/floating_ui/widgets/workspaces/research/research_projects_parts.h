// The small pieces the research projects screens share: a page of a tab, a caption over its
// field, the small-text lines of a list and the dividers between panes. Free functions that
// make widgets; UI thread only.
#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace quillon {

class ElidedLabel;
class OverlaySectionLabel;

// The gap between the blocks of a page.
inline constexpr int kProjectPageGap = 8;

// A page of the tab body: a column of blocks with kProjectPageGap between them; `layout` is its
// column.
QWidget* projectPage(QVBoxLayout** layout, QWidget* parent);
// A caption above `field`, in one block; `caption` receives the caption when asked for.
QWidget* projectLabelled(const QString& label, QWidget* field, QWidget* parent,
                         OverlaySectionLabel** caption = nullptr);
// A new entry's form in `column`: `field` under its caption and, below, the text button named
// `key` that adds the entry; the button.
QPushButton* projectEntryForm(QVBoxLayout* column, const QString& caption, QWidget* field, const QString& action,
                              const QString& key, QWidget* parent);
ElidedLabel* projectSmallLine(const QString& text, QWidget* parent);
// A line between panes; the workspace colours every one by its object name.
QFrame* projectDivider(QFrame::Shape shape, QWidget* parent);
inline constexpr char kProjectDividerName[] = "project-divider";
// Replaces the lines of `layout` with one small-text line per text.
void fillProjectLines(QVBoxLayout* layout, const QStringList& lines, QWidget* parent);
// The panel's own background shows through the scroll area, in either theme.
void showPanelThrough(QScrollArea* scroll);

}  // namespace quillon
