// AnalysisFrame: the frame of the document reader and the task extractor. An optional header;
// then a scroll area as tall as its content (never taller than the height left) holding the
// owner's form, the busy banner and the "Result" group (the formatted result, framed, and the
// status line in the hint colour); then the action bar with the owner's buttons and "Copy".
//
// A workspace frame whose body is as tall as its content. Stateless view: the owner applies new
// fields on every change of its state, passing the same child widgets again, so the scroll
// position, the focus and the result view survive. The result is redrawn only when its text
// changed. Owned by its parent widget (the owner); UI thread only.
#pragma once

#include "app/features/floating_ui/widgets/base/workspace_frame.h"
#include "app/features/floating_ui/widgets/theme/icons.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;

namespace quillon {

class FormattedOutputView;
class OverlayChildList;
class OverlayFormGroup;

class AnalysisFrame : public WorkspaceFrame {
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

    OverlayFormGroup* resultGroup() const { return _resultGroup; }
    FormattedOutputView* resultView() const { return _resultView; }
    QPushButton* copyButton() const { return _copy; }

private:
    Fields _fields;
    std::unique_ptr<OverlayChildList> _children;
    OverlayFormGroup* _resultGroup = nullptr;
    FormattedOutputView* _resultView = nullptr;
    QPushButton* _copy = nullptr;
};

}  // namespace quillon
