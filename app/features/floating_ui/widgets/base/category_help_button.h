// CategoryHelpButton: the small help button in a task workspace's header ("How this works")
// that opens the help dialog of its category (showCategoryHelp) over that workspace.
//
// A compact icon button, at least kMinSize square (at the UI scale), with no padding round its icon. Never made for
// askAi, which has no help. Owned by its parent widget (the header); UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/floating_ui/models/assistant_category.h"

#include <QToolButton>

namespace quillon {

class CategoryHelpButton : public QToolButton {
    Q_OBJECT

public:
    static constexpr int kIconSize = 18;
    static constexpr int kMinSize = 32;

    explicit CategoryHelpButton(AssistantCategory category, QWidget* parent = nullptr);

    AssistantCategory category() const { return _category; }

private:
    void restyle();

    AssistantCategory _category;
    ListenerHandle _themeListener;
};

}  // namespace quillon
