// AnalysisFrame: the frame of the document reader and the task extractor. An optional header;
// then a scroll area as tall as its content (never taller than the height left) holding the
// owner's form, the busy banner and the "Result" group (the formatted result, framed, and the
// status line in the hint colour); then the action bar with the owner's buttons and "Copy".
//
// Stateless view: the owner applies new fields on every change of its state, passing the same
// child widgets again, so the scroll position, the focus and the result view survive. The result
// is redrawn only when its text changed. Owned by its parent widget (the owner); UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/theme/icons.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace quillon {

class ContentScrollArea;
class FormattedOutputView;
class OverlayActions;
class OverlayBusyBanner;
class OverlayChildList;
class OverlayFormGroup;
class OverlayHeader;
class OverlayHint;

class AnalysisFrame : public QWidget {
    Q_OBJECT

public:
    static constexpr double kResultMaxHeight = 300;
    static constexpr int kResultPadding = 10;
    static constexpr int kResultGap = 8;

    struct Fields {
        QString title = {};
        Icon icon = Icon::menuBookOutlined;
        std::function<void()> onBack = {};
        std::vector<QWidget*> headerActions = {};
        bool busy = false;
        QString busyLabel = {};
        // Not shown when empty.
        QString message = {};
        QString result = {};
        std::function<void()> onFieldTap = {};
        std::function<void()> onCopy = {};
        std::vector<QWidget*> children = {};
        std::vector<QWidget*> actions = {};
        bool showHeader = true;
    };

    explicit AnalysisFrame(QWidget* parent = nullptr);
    ~AnalysisFrame() override;

    void apply(Fields fields);
    const Fields& fields() const { return _fields; }

    OverlayHeader* header() const { return _header; }
    ContentScrollArea* scrollArea() const { return _scroll; }
    OverlayBusyBanner* busyBanner() const { return _busyBanner; }
    OverlayFormGroup* resultGroup() const { return _resultGroup; }
    FormattedOutputView* resultView() const { return _resultView; }
    OverlayHint* statusLine() const { return _status; }
    OverlayActions* actionBar() const { return _actions; }
    QPushButton* copyButton() const { return _copy; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Fields _fields;
    OverlayHeader* _header = nullptr;
    ContentScrollArea* _scroll = nullptr;
    QVBoxLayout* _bodyLayout = nullptr;
    std::unique_ptr<OverlayChildList> _children;
    OverlayBusyBanner* _busyBanner = nullptr;
    OverlayFormGroup* _resultGroup = nullptr;
    FormattedOutputView* _resultView = nullptr;
    OverlayHint* _status = nullptr;
    OverlayActions* _actions = nullptr;
    QPushButton* _copy = nullptr;
};

}  // namespace quillon
