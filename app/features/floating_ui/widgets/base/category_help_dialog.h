// CategoryHelpDialog and showCategoryHelp: the small in-panel dialog that explains what a task
// category does and what it never does on its own.
//
// The dialog shows the category's icon and label, its help lines and a "Close" button. It opens
// in the dialog host of the caller's workspace (workspaceDialogHost), modal over that workspace,
// at most kMaxWidth wide and as tall as its lines; it goes with the workspace. Owned by the
// dialog host while open; UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/floating_ui/models/assistant_category.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;

namespace quillon {

class ElidedLabel;

class CategoryHelpDialog : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 300;
    static constexpr int kInsetX = 22;
    static constexpr int kInsetY = 28;
    static constexpr int kPaddingX = 16;
    static constexpr int kPaddingTop = 14;
    static constexpr int kPaddingBottom = 8;
    static constexpr int kIconSize = 18;
    static constexpr int kIconGap = 8;
    static constexpr int kTitleGap = 10;
    static constexpr int kLineGap = 6;
    static constexpr double kLineHeightFactor = 1.35;

    CategoryHelpDialog(AssistantCategory category, QStringList lines, QWidget* parent = nullptr);

    AssistantCategory category() const { return _category; }
    const QStringList& lines() const { return _lines; }
    ElidedLabel* titleLabel() const { return _title; }
    const std::vector<ElidedLabel*>& lineLabels() const { return _lineLabels; }
    QPushButton* closeButton() const { return _close; }

private:
    void restyle();

    AssistantCategory _category;
    QStringList _lines;
    QLabel* _icon = nullptr;
    ElidedLabel* _title = nullptr;
    std::vector<ElidedLabel*> _lineLabels;
    QPushButton* _close = nullptr;
    ListenerHandle _themeListener;
};

// Opens the help of `category` over the workspace of `caller` and ends when the dialog closes
// (Close, a press beside it, Escape, or the workspace going). Ends at once, showing nothing,
// for a category without lines (askAi) or without a caller.
QCoro::Task<> showCategoryHelp(QWidget* caller, AssistantCategory category);

}  // namespace quillon
