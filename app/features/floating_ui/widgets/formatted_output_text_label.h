// A label of the formatted output view that remembers its height for the widths it was asked.
// QLabel lays its whole text out again on every height-for-width question, and each update of
// the column asks every label, at up to a scroll bar's width of neighbouring widths (a scroll
// area that fits its content tries each width, one pixel at a time, to see whether the content
// still needs the bar). While an answer streams, that made each delta cost as much as the whole
// answer many times over. The cache is dropped whenever the text, the font, the style or the
// margins change. The size hints cost no layout at all: QLabel's own lay the text out at its
// ideal width and at width zero (one word per line), which costs more than the text is worth in
// a column whose width comes from its parent anyway.
//
// While a block streams, its text only grows: showSpans and showVerbatim then append the new
// runs to the label's document instead of parsing and laying out the whole rich text again,
// which made a long open block cost its length on every delta. The label's own text() is then
// the rich text last set whole; document() is what is drawn.
//
// Owned by a block view (or the formatted output view); UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/formatted_output_markup.h"
#include "app/features/floating_ui/widgets/formatted_output_style.h"

#include <QLabel>
#include <QString>
#include <QStringView>

#include <array>
#include <vector>

class QTextDocument;

namespace quillon {

class FormattedTextLabel : public QLabel {
    Q_OBJECT

public:
    explicit FormattedTextLabel(QWidget* parent = nullptr);

    // Replaces the text (of the label's text format) and forgets the measured heights.
    void setLabelText(const QString& text);

    // Shows `spans` as rich text in `style`. With `mayAppend`, spans that extend the ones shown
    // (the same runs, the last one possibly longer, then new runs) are appended in place.
    void showSpans(const std::vector<InlineSpan>& spans, const FormattedOutputStyle& style, bool mayAppend);
    // Shows `text` verbatim with lines `lineHeightPercent` tall; with `mayAppend`, a text that
    // extends the one shown is appended in place.
    void showVerbatim(const QString& text, int lineHeightPercent, bool mayAppend);

    // The document the label draws (null before it has rich text).
    const QTextDocument* document() const;

    // Width the size hint is measured at, logical pixels; the real width comes from the layout.
    static constexpr int kNominalWidth = 360;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    void forget() const;
    QTextDocument* populatedDocument();
    void appended();

    // What was shown through showSpans / showVerbatim, to tell a grown text from a new one.
    enum class Shown { other, spans, verbatim };
    Shown _shown = Shown::other;
    std::vector<InlineSpan> _spans;
    QString _verbatim;
    // The document holds more than text() says.
    bool _documentAhead = false;
    // The label has filled its document from text() since it was last set.
    bool _populated = false;

    struct Measured {
        int width = -1;
        int height = 0;
    };
    // More widths than a scroll bar is wide, so the widths tried in one update all stay.
    static constexpr std::size_t kMeasuredWidths = 32;
    mutable std::array<Measured, kMeasuredWidths> _measured;
    mutable std::size_t _next = 0;
};

}  // namespace quillon
