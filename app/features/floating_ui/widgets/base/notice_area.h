// NoticeArea: where the window's short notices appear: one line or two of plain text in an
// inverse-surface box at the bottom of the panel, shown while NoticeService holds a notice and
// hidden otherwise. It is a child of the panel page (never a window of its own), keeps itself
// anchored to its parent's bottom edge and width, stays above its siblings and lets presses
// through to the views below it.
//
// The root view makes it once, over the panel's page; owned by that page. The service outlives
// it (the provider container). UI thread only.
#pragma once

#include "app/core/kit/observable.h"

#include <QWidget>

namespace quillon {

class ElidedLabel;
class NoticeService;

class NoticeArea : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMargin = 12;
    static constexpr int kPaddingX = 14;
    static constexpr int kPaddingY = 10;
    static constexpr int kRadius = 10;
    static constexpr int kMaxLines = 2;

    NoticeArea(NoticeService& service, QWidget* parent);
    ~NoticeArea() override;

    // The notice shown, empty when hidden.
    QString text() const;
    ElidedLabel* label() const { return _label; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void apply(const std::optional<QString>& notice);
    void place();

    ElidedLabel* _label = nullptr;
    ListenerHandle _listener;
    ListenerHandle _themeListener;
};

}  // namespace quillon
