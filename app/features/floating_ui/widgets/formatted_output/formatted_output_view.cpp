#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"

#include "app/core/kit/text.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_block_list.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_column.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_scroll_area.h"
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

const QString kNoOutput = QStringLiteral("No output yet.");

// A maximum height in whole logical pixels; absent, negative or non-finite means no bound.
int heightLimit(std::optional<double> maxHeight) {
    if (!maxHeight || !std::isfinite(*maxHeight) || *maxHeight >= FormattedOutputScrollArea::kNoLimit) {
        return FormattedOutputScrollArea::kNoLimit;
    }
    return std::max(0, static_cast<int>(std::lround(*maxHeight)));
}

}  // namespace

FormattedOutputView::FormattedOutputView(QWidget* parent) : FormattedOutputView(Fields{}, parent) {}

FormattedOutputView::FormattedOutputView(const Fields& fields, QWidget* parent) : QWidget(parent) {
    _style = FormattedOutputStyle::fromTheme(Theme::current());

    _frameLayout = new QVBoxLayout(this);
    _frameLayout->setContentsMargins(0, 0, 0, 0);
    _frameLayout->setSpacing(0);
    _scroll = new FormattedOutputScrollArea(this);
    _frameLayout->addWidget(_scroll);

    _column = new FormattedOutputColumn;

    _plain = new QLabel(_column);
    _plain->setObjectName(QStringLiteral("formatted-plain-text"));
    _plain->setTextFormat(Qt::PlainText);
    _plain->setWordWrap(true);
    _plain->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _plain->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    _plain->setFont(_style.base.font());
    _style.colourText(_plain);
    _column->append(_plain);
    _blockList = new FormattedBlockList(_stream.blocks(), _column);
    _blockList->setStyle(_style, false);
    _column->append(_blockList);
    _scroll->setContent(_column);

    _themeListener = Theme::listen([this](const Theme& theme) { setStyle(FormattedOutputStyle::fromTheme(theme)); });

    _maxHeight = fields.maxHeight;
    _scroll->setMaximumContentHeight(heightLimit(_maxHeight));
    setPadding(fields.padding);
    setFramed(fields.framed);
    _stream.reset(fields.text);
    _blockList->blocksChangedFrom(0);
    showContent(false);
}

FormattedOutputView::~FormattedOutputView() = default;

void FormattedOutputView::apply(const Fields& fields) {
    setMaxHeight(fields.maxHeight);
    setPadding(fields.padding);
    setFramed(fields.framed);
    setText(fields.text);
}

void FormattedOutputView::setText(const QString& text) {
    const QString& shown = _stream.text();
    if (shown.isEmpty() && !text.isEmpty()) {
        // A whole result handed to a view that shows nothing yet: the view shares the owner's
        // text rather than appending a copy of it (tens of megabytes, before the first paint).
        _stream.reset(text);
        _blockList->blocksChangedFrom(0);
        showContent(false);
        return;
    }
    if (text.size() >= shown.size() && text.startsWith(shown)) {
        appendText(QStringView(text).sliced(shown.size()));
        return;
    }
    // Blocks that come out equal keep their views as they are. The copy shares the texts.
    const std::vector<FormattedBlock> before = _stream.blocks();
    _stream.reset(text);
    _blockList->blocksReplaced(before);
    showContent(false);
}

void FormattedOutputView::appendText(QStringView delta) {
    if (delta.isEmpty()) return;
    const std::size_t before = _stream.blocks().size();
    _blockList->blocksChangedFrom(_stream.append(delta));
    // Appended text can still take a block away (a line that turns out to be a rule), and with
    // it height.
    showContent(before > 0 && _stream.blocks().size() >= before);
}

void FormattedOutputView::setMaxHeight(std::optional<double> maxHeight) {
    if (maxHeight == _maxHeight) return;
    _maxHeight = maxHeight;
    _scroll->setMaximumContentHeight(heightLimit(_maxHeight));
}

void FormattedOutputView::setPadding(const QMargins& padding) {
    _padding = padding;
    _column->setPadding(padding);
}

void FormattedOutputView::setFramed(bool framed) {
    _framed = framed;
    // The border is drawn inside the view; keep the content off it.
    const int border = framed ? 1 : 0;
    _frameLayout->setContentsMargins(border, border, border, border);
    update();
}

qsizetype FormattedOutputView::blockViewCount() const { return _blockList->viewCount(); }

FormattedBlockView* FormattedOutputView::blockView(qsizetype index) const { return _blockList->viewAt(index); }

void FormattedOutputView::setStyle(const FormattedOutputStyle& style) {
    if (style == _style) return;
    // A step of a change between light and dark: the texts keep their documents and layouts
    // and take the new colours as they are.
    const bool sameFonts = style.sameFonts(_style);
    _style = style;
    _style.colourText(_plain);
    _blockList->setStyle(_style, sameFonts);
    if (!sameFonts) {
        _plain->setFont(_style.base.font());
        showContent(false);
    }
    update();
}

void FormattedOutputView::showContent(bool grew) {
    const bool plain = _stream.blocks().empty();
    if (plain) {
        const QString& text = _stream.text();
        // A text of rules or separator rows alone has no blocks but is shown as it is.
        _plain->setText(isBlank(text) ? kNoOutput : text);
    }
    _plain->setVisible(plain);
    _blockList->setVisible(!plain);
    // Place the changed blocks now, so this frame shows them where they belong.
    _column->childChanged(_blockList);
    _column->relayout();
    if (grew) {
        _scroll->contentGrew();
    } else {
        _scroll->contentChanged();
    }
}

void FormattedOutputView::paintEvent(QPaintEvent*) {
    if (!_framed) return;
    QPainter painter(this);
    Theme::paintRoundedBox(painter, QRectF(rect()), kFrameRadius, _style.frameFill, _style.frameBorder);
}

}  // namespace quillon
