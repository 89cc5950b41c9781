// OfficeEmailWorkspace: the office panel of e-mail (correspondence). The user puts the e-mail into
// the box, picks a tool (with optional instructions and, for the tone tool, a style) and writes
// the draft, which replaces the box; the box then reads "Draft". A rerun on an untouched draft
// works on the e-mail the draft was written from; "Try again" captures anew before it reruns.
// Made through OfficeAssistantPanel::create; the shared part holds the rest.
#pragma once

#include "app/features/floating_ui/widgets/workspaces/office/office_assistant_panel.h"

namespace quillon {

class OverlayHint;
class OverlaySectionLabel;
class PanelDropDownField;

inline constexpr char kEmailCapturedMessage[] =
    "Selected text is in the box. Choose a tool, then write the draft. Copy it into your mail app. Nothing is sent "
    "from here.";
inline constexpr char kEmailEmptyMessage[] = "The box is empty. Select the email, or type it here.";
inline constexpr char kEmailDraftMessage[] =
    "Draft is in the box. Tap Copy draft, then paste it into your mail app. Nothing was sent from here.";
inline constexpr char kRetryNothingMessage[] = "Nothing is selected. Type or paste the email, or select it and tap Retry.";
inline constexpr char kEmailCopiedMessage[] = "Draft copied. Paste it into your mail app and send it there.";

class OfficeEmailWorkspace : public OfficeAssistantPanel {
    Q_OBJECT

public:
    static constexpr int kNotesMinLines = 2;
    static constexpr int kNotesMaxLines = 4;
    static constexpr int kEmailMinLines = 6;
    static constexpr int kEmailMaxLines = 10;

    OfficeEmailWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent = nullptr);

    // The input of a run: the e-mail an untouched draft was written from, else the box.
    QString emailInput() const;

    void retry();
    void chooseStyle(const QString& style);

    const QString& style() const { return _style; }
    bool showingDraft() const { return _showingDraft; }

    OverlayHint* toolHint() const { return _toolHint; }
    GrowingTextField* notesField() const { return _notes; }
    PanelDropDownField* styleField() const { return _styleField; }
    OverlaySectionLabel* sourceLabel() const { return _sourceLabel; }
    QPushButton* retryButton() const { return _retryButton; }

protected:
    Request request() const override;
    void showResult(const Request& sent, const AssistantResult& result) override;
    QString copyText() const override;
    void refreshWorkspace() override;
    Button extraButton() const override;
    void toolChosen() override { refresh(); }
    void selectionAdopted(const QString& text) override;

private:
    void build();
    QCoro::Task<> retryTask(OperationRunner::Operation op);

    bool _showingDraft = false;
    QString _draftInput;
    QString _draftText;
    QString _style;

    OverlayHint* _toolHint = nullptr;
    GrowingTextField* _notes = nullptr;
    OverlaySectionLabel* _styleLabel = nullptr;
    PanelDropDownField* _styleField = nullptr;
    OverlaySectionLabel* _sourceLabel = nullptr;
    QPushButton* _retryButton = nullptr;
};

}  // namespace quillon
