// WorkbenchTextPane: one text pane of the selection workbench, a card (padding 10, tinted when
// highlighted) whose content is between 64 and 200 pixels tall and scrolls past that.
//
// A plain pane shows its text verbatim (wrapped and selectable), as the captured selection must
// read exactly as it was; a mark-up pane renders its text through FormattedOutputView, which
// takes a text that extends the one shown as a delta, so a streamed preview only lays out its
// open end.
//
// Stateless view: the owner applies new fields; a text equal to the one shown changes nothing.
// Owned by its parent widget; UI thread only.
#pragma once

#include "app/core/kit/observable.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace quillon {

class ContentScrollArea;
class FormattedOutputView;
class OverlayCard;

class WorkbenchTextPane : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinHeight = 64;
    static constexpr int kMaxHeight = 200;
    static constexpr int kPadding = 10;

    enum class Kind { plain, markup };

    struct Fields {
        QString text = {};
        bool highlighted = false;
    };

    explicit WorkbenchTextPane(Kind kind, QWidget* parent = nullptr);
    ~WorkbenchTextPane() override;

    void apply(const Fields& fields);
    const QString& text() const { return _text; }
    bool highlighted() const { return _highlighted; }
    Kind kind() const { return _kind; }

    OverlayCard* card() const { return _card; }
    // The plain pane's label, or null.
    QLabel* plainLabel() const { return _plain; }
    // The mark-up pane's view, or null.
    FormattedOutputView* markupView() const { return _markup; }

private:
    void restyle();

    Kind _kind;
    QString _text;
    bool _highlighted = false;
    OverlayCard* _card = nullptr;
    ContentScrollArea* _scroll = nullptr;
    QLabel* _plain = nullptr;
    FormattedOutputView* _markup = nullptr;
    ListenerHandle _themeListener;
};

}  // namespace quillon
