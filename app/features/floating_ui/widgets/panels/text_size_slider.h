// TextSizeSlider: the text-size control of Settings: a slider over the UI scales 0.9 to 1.3 with
// three equal divisions (stops 0.9, 1.0333…, 1.1666…, 1.3) and a label with the scale in two
// decimals and "×".
//
// QSlider counts in whole steps only, so the slider runs over kPositions fine steps and every
// user move (a drag, the arrow and page keys, the wheel, a click on the groove) lands on a stop:
// a drag on the nearest one, a step on the next one in its direction. The handle shows the scale
// it is given at its true place (1.0 sits between two stops) and the label shows that scale as
// given, even one outside the range (the handle then waits at the nearer end); only a move of
// the user reports a new scale, so showing the stored scale never writes it.
//
// Stateless view: the owner applies the stored scale after every change. Owned by its parent
// widget; UI thread only.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QSlider;

namespace quillon {

class ElidedLabel;

class TextSizeSlider : public QWidget {
    Q_OBJECT

public:
    static constexpr double kMinScale = 0.9;
    static constexpr double kMaxScale = 1.3;
    static constexpr int kDivisions = 3;
    static constexpr int kPositions = 400;
    static constexpr int kLabelGap = 8;

    struct Fields {
        double scale = 1.0;
        // A stop the user moved to; absent: the slider only shows.
        std::function<void(double)> onChanged = {};
    };

    explicit TextSizeSlider(QWidget* parent = nullptr);
    ~TextSizeSlider() override;

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    QSlider* slider() const { return _slider; }
    ElidedLabel* valueLabel() const { return _label; }

    // The slider position that shows `scale`: its true place, or the nearer end outside the range.
    static int positionFor(double scale);
    // Stop `index` (0 to kDivisions) as a scale and as a position.
    static double stopScale(int index);
    static int stopPosition(int index);
    // The stop nearest to `position`.
    static int nearestStop(int position);
    // "1.00×", "1.17×".
    static QString labelFor(double scale);

private:
    // Moves the handle the user is moving onto a stop before the slider takes the position.
    void _snap(int action);
    void _commit(int position);

    Fields _fields;
    QSlider* _slider = nullptr;
    ElidedLabel* _label = nullptr;
};

}  // namespace quillon
