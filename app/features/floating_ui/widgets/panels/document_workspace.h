// DocumentWorkspace: the panel of the documents category, in three segments: Literature
// (multi-paper analysis), Create (a new Word or PDF document from a brief) and Read file (the
// DocumentReaderPanel). The header (title, icon and subtitle of the segment, the documents help
// button) and the segment control stay; the segment's view fills the rest.
//
// A segment switch deletes the view that is left, with all it holds and its pending work (whose
// late results are dropped), and builds a fresh one; coming back starts empty. Literature shows
// the LiteratureWorkspace, Create the DocumentStudioPanel.
//
// The assistant window builds it for the documents category, keyed by the context tool id, so
// another tool gives a fresh workspace; it takes its arguments once. Owned by its parent widget;
// the provider container outlives it. UI thread only.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace quillon {

class OverlayHeader;
class OverlayHint;
class ProviderContainer;
class SegmentedButtons;

inline constexpr char kReadSegmentHint[] =
    "Read file: upload a file you already have. Then summarise, ask, extract, or compare.";

class DocumentWorkspace : public QWidget {
    Q_OBJECT

public:
    struct Arguments {
        std::function<void()> onBack = {};
        std::function<void()> onFieldTap = {};
        // "read", "draft"; anything else opens "literature".
        QString initialMode = {};
        // The reader operation preselected whenever Read file opens.
        QString readerAction = {};
        // The literature tool preselected whenever Literature opens.
        QString literatureToolId = {};
    };

    DocumentWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent = nullptr);

    // "literature", "draft" or "read".
    const QString& mode() const { return _mode; }
    const Arguments& arguments() const { return _arguments; }
    void selectMode(const QString& mode);

    OverlayHeader* header() const { return _header; }
    SegmentedButtons* segments() const { return _segments; }
    OverlayHint* readHint() const { return _readHint; }
    // The segment's view: a DocumentReaderPanel in "read", a LiteratureWorkspace in "literature",
    // a DocumentStudioPanel in "draft".
    QWidget* segmentView() const { return _view; }

private:
    void refresh();
    QWidget* makeView();

    ProviderContainer& _ref;
    const Arguments _arguments;
    QString _mode;

    QVBoxLayout* _column = nullptr;
    OverlayHeader* _header = nullptr;
    SegmentedButtons* _segments = nullptr;
    OverlayHint* _readHint = nullptr;
    QWidget* _view = nullptr;
};

}  // namespace quillon
