// WritingPane: one text pane of the writing preview, a card (padding 10, tinted when
// highlighted) whose content is between kMinHeight and `maxHeight` pixels tall and scrolls past
// that.
//
// With pieces it shows one run of text per piece of the word comparison, each followed by a
// space, in the small body style: pieces of `highlightKind` get a container-coloured background
// and deleted pieces are struck through. The runs go into the document as text in a format, so
// user text never becomes mark-up; a text whose white space only mark-up folds right (the whole
// text the comparison returns unmarked above its size cap) goes in as escaped mark-up.
// Without pieces it renders `text` through FormattedOutputView, which takes a longer text as a
// delta, so a streamed preview lays out only its open end.
//
// Stateless view: the owner applies new fields; equal fields change nothing. Owned by its parent
// widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"
#include "app/features/writing/word_diff.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace quillon {

class ContentScrollArea;
class FormattedOutputView;
class OverlayCard;
class PiecesView;

class WritingPane : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinHeight = 56;
    static constexpr int kPadding = 10;

    struct Fields {
        QString text = {};
        std::optional<std::vector<DiffPiece>> pieces = std::nullopt;
        DiffKind highlightKind = DiffKind::insert;
        bool highlighted = false;
        int maxHeight = 240;

        bool operator==(const Fields&) const = default;
    };

    explicit WritingPane(QWidget* parent = nullptr);
    ~WritingPane() override;

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    // The escaped mark-up of the pieces: what the pieces view shows, looks and all.
    static QString piecesHtml(const std::vector<DiffPiece>& pieces, DiffKind highlightKind);

    OverlayCard* card() const { return _card; }
    PiecesView* piecesView() const { return _pieces; }
    FormattedOutputView* markupView() const { return _markup; }

private:
    void restyle();
    void refreshPieces();

    Fields _fields;
    bool _applied = false;
    OverlayCard* _card = nullptr;
    ContentScrollArea* _piecesScroll = nullptr;
    PiecesView* _pieces = nullptr;
    QWidget* _markupBox = nullptr;
    FormattedOutputView* _markup = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
