// PersonalAppRunScreen: the runner screen of the "My tools" panel: the Input group (the Text label,
// the slot the panel's text box sits in while the runner shows, Capture selection) and the Result
// group, which shows only with a result; the result scrolls inside the box drawn round it. Its
// buttons (Run and the result's Copy, Insert and Download, each only where the tool allows it) go
// into the action bar it is given, the frame's.
//
// It applies what the panel gives it and calls back for every press; a capture press does nothing
// while busy. Owned by its parent widget; the bar outlives it. UI thread only.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace quillon {

class CaptureSelectionButton;
class FormattedOutputView;
class OverlayActions;
class OverlayFormGroup;
class OverlayPrimaryAction;
class ResearchOutputBox;

class PersonalAppRunScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGap = 8;
    // The result's box, its padding included.
    static constexpr double kResultMaxHeight = 220;

    struct Fields {
        QString toolName = {};
        QString output = {};
        bool busy = false;
        bool allowCopy = true;
        bool allowInsert = false;
        bool allowExport = false;
        std::function<void()> onRun = {};
        std::function<void()> onCapture = {};
        std::function<void()> onCopy = {};
        std::function<void()> onInsert = {};
        std::function<void()> onDownload = {};
    };

    PersonalAppRunScreen(OverlayActions* bar, QWidget* parent = nullptr);

    void apply(Fields fields);

    QWidget* textSlot() const { return _textSlot; }
    CaptureSelectionButton* captureButton() const { return _capture; }
    OverlayFormGroup* resultGroup() const { return _resultGroup; }
    FormattedOutputView* resultView() const { return _result; }
    ResearchOutputBox* resultBox() const { return _resultBox; }
    OverlayPrimaryAction* runButton() const { return _runButton; }
    QPushButton* copyButton() const { return _copyButton; }
    QPushButton* insertButton() const { return _insertButton; }
    QPushButton* downloadButton() const { return _downloadButton; }

private:
    Fields _fields;
    OverlayActions* _bar;
    QWidget* _textSlot = nullptr;
    CaptureSelectionButton* _capture = nullptr;
    OverlayFormGroup* _resultGroup = nullptr;
    FormattedOutputView* _result = nullptr;
    ResearchOutputBox* _resultBox = nullptr;
    OverlayPrimaryAction* _runButton = nullptr;
    QPushButton* _copyButton = nullptr;
    QPushButton* _insertButton = nullptr;
    QPushButton* _downloadButton = nullptr;
};

}  // namespace quillon
