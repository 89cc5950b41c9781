// The one read-only view through which the system shows text the backend returned: it parses
// the mark-up into blocks, draws each block by its kind in a column, and lets the user select and
// copy the text block by block. It has no copy command of its own: owners that copy a whole
// result copy the text they passed in.
//
// Streaming: an owner either passes each new whole text to setText (a text that extends the one
// shown is taken as a delta) or hands the deltas to appendText. Either way only the open end of
// the text is parsed again, blocks that did not change keep their widgets untouched, and only
// the last open block is redrawn.
//
// Only the blocks in and near what is shown are widgets, and a block of megabytes is cut into
// pieces of which only those near what is shown are laid out (see FormattedBlockList), so a
// result of any length, or of one block, opens at once and holds about its text and a few
// screens of widgets.
//
// Owned by its parent widget; UI thread only. Follows the window's current theme.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup_stream.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_style.h"

#include <QMargins>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace quillon {

class FormattedOutputScrollArea;
class FormattedBlockList;
class FormattedBlockView;
class FormattedOutputColumn;

class FormattedOutputView : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        // The mark-up text to show.
        QString text = {};
        // Bounds the scroll area, logical pixels; absent = as tall as the content.
        std::optional<double> maxHeight = {};
        // Inner padding of the content.
        QMargins padding = {};
        // Draws the content in a rounded, bordered, lightly filled box.
        bool framed = false;
    };

    static constexpr int kHeadingGap = 10;
    static constexpr int kBlockGap = 6;
    static constexpr int kFrameRadius = 8;

    explicit FormattedOutputView(QWidget* parent = nullptr);
    explicit FormattedOutputView(const Fields& fields, QWidget* parent = nullptr);
    ~FormattedOutputView() override;

    // Applies every field; the text as setText does.
    void apply(const Fields& fields);

    // Shows `text`. A text that begins with the one shown is taken as that text plus a delta.
    void setText(const QString& text);
    // Shows the text shown so far followed by `delta`.
    void appendText(QStringView delta);
    const QString& text() const { return _stream.text(); }

    void setMaxHeight(std::optional<double> maxHeight);
    void setPadding(const QMargins& padding);
    void setFramed(bool framed);

    // What is shown: the parsed blocks, the number of block views there are (those of the blocks
    // in and near view) and the view of block `index` while it has one, or the plain text shown
    // when there are no blocks ("No output yet." for a blank text).
    const std::vector<FormattedBlock>& blocks() const { return _stream.blocks(); }
    qsizetype blockViewCount() const;
    FormattedBlockView* blockView(qsizetype index) const;
    QLabel* plainText() const { return _plain; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Shows the plain text or the blocks, and sizes the content for them now; `grew` when the
    // content only grew since.
    void showContent(bool grew);
    void setStyle(const FormattedOutputStyle& style);

    FormattedMarkupStream _stream;
    FormattedOutputStyle _style;
    std::optional<double> _maxHeight;
    QMargins _padding;
    bool _framed = false;

    QVBoxLayout* _frameLayout = nullptr;
    FormattedOutputScrollArea* _scroll = nullptr;
    FormattedOutputColumn* _column = nullptr;
    QLabel* _plain = nullptr;
    FormattedBlockList* _blockList = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
