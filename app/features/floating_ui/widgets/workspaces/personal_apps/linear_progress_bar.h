// LinearProgressBar: a thin determinate bar in the theme's colours (primary on the highest
// container tone), filled from the left to a fraction of its width. The wizard's step bar.
//
// Stateless view: the owner applies new fields. Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"

#include <QWidget>

namespace quillon {

class LinearProgressBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 4;

    struct Fields {
        // 0 to 1; values outside are drawn at the nearest end.
        double value = 0.0;
    };

    explicit LinearProgressBar(QWidget* parent = nullptr);

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Fields _fields;
    ListenerHandle _themeListener;
};

}  // namespace quillon
