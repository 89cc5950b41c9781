// ResearchOutputBox: the thin box some research workspaces draw round their result: a border in
// the divider colour, corners of radius 8 and an inner padding of 10 around one child view.
//
// Owned by its parent widget; the child becomes its own. Follows the current theme. UI thread.
#pragma once

#include "app/core/kit/observable.h"

#include <QWidget>

namespace quillon {

class ResearchOutputBox : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRadius = 8;
    static constexpr int kPadding = 10;

    explicit ResearchOutputBox(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _child = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
