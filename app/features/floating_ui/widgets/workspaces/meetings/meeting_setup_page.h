// MeetingSetupPage: the note-taker's set-up page: the meeting name (a fresh default title that a
// first tap selects whole, so typing replaces it), the optional people, agenda and time, the
// voice source and language chips, the capture and playback device rows, the consent and
// local-copy switches, and the Saved group with its search and one card per saved meeting.
//
// It owns the set-up choices for the life of the note-taker screen, so they survive page changes
// while the panel stays and start afresh with a new screen. Consent always starts off: someone
// must affirm, each time, that the people present know they are recorded. The saved list is
// applied to the existing cards, so a refresh while the user types (the name or the search)
// keeps the focus, the caret and the selection. Every press on a text field calls
// `onFieldTap`. Owned by the note-taker screen; UI thread only.
#pragma once

#include "app/core/api/records/meeting_summary.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quillon {

class Chip;
class ElidedLabel;
class MeetingSavedCard;
class OverlayExportToggle;
class OverlayFormGroup;
class OverlayHint;
class PanelDropDownField;
class GrowingTextField;
struct AudioDevice;
struct RecordingRequest;

inline constexpr char kNoSavedMatchMessage[] = "No saved meetings match.";

class MeetingSetupPage : public QWidget {
    Q_OBJECT

public:
    struct Arguments {
        std::function<void()> onFieldTap = {};
        // Each change of the search text.
        std::function<void(const QString& query)> onSearch = {};
        std::function<void(const QString& id)> onOpen = {};
        std::function<void(const QString& id)> onDelete = {};
    };

    // One device row: the label ("Mic", "System") over the devices of one kind.
    struct DeviceRow {
        QWidget* box = nullptr;
        ElidedLabel* single = nullptr;
        PanelDropDownField* choice = nullptr;
        std::vector<AudioDevice> devices;
        QString label = {};
    };

    explicit MeetingSetupPage(Arguments arguments, QWidget* parent = nullptr);
    ~MeetingSetupPage() override;

    // The name becomes the default title of `now` (local time) and a tap selects it again.
    void applyDefaultTitle(const QDateTime& now = QDateTime::currentDateTime());
    // "Record again": a fresh default title, and consent to be affirmed again.
    void recordAgain();
    // The host's devices; the first capture and the first playback device are chosen.
    void setDevices(std::vector<AudioDevice> devices);
    void applySaved(const std::vector<MeetingSummary>& meetings);
    // What "Start recording" hands to the recorder.
    RecordingRequest request() const;

    // The name field's tap: the keyboard, the focus and, while the default title stands, the
    // whole name selected.
    void focusTitle();
    void setSource(const QString& source);
    void setLanguage(const QString& language);
    void setShowDetails(bool show);

    bool titleIsDefault() const { return _titleIsDefault; }
    const QString& source() const { return _source; }
    const QString& language() const { return _language; }
    bool consent() const { return _consent; }
    bool keepAudio() const { return _keepAudio; }
    bool showDetails() const { return _showDetails; }
    const QString& inputId() const { return _inputId; }
    const QString& outputId() const { return _outputId; }
    const std::vector<AudioDevice>& devices() const { return _devices; }

    QLineEdit* titleField() const { return _title; }
    QPushButton* detailsButton() const { return _detailsButton; }
    QLineEdit* participantsField() const { return _participants; }
    GrowingTextField* agendaField() const { return _agenda; }
    QLineEdit* whenField() const { return _when; }
    const std::vector<Chip*>& sourceChips() const { return _sourceChips; }
    const std::vector<Chip*>& languageChips() const { return _languageChips; }
    const DeviceRow& micRow() const { return _mic; }
    const DeviceRow& systemRow() const { return _system; }
    OverlayExportToggle* consentSwitch() const { return _consentSwitch; }
    OverlayExportToggle* keepAudioSwitch() const { return _keepAudioSwitch; }
    OverlayFormGroup* savedGroup() const { return _savedGroup; }
    QLineEdit* searchField() const { return _search; }
    OverlayHint* noMatchHint() const { return _noMatch; }
    const std::vector<MeetingSavedCard*>& savedCards() const { return _cards; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void applyDeviceRow(DeviceRow& row, const QString& kind, const QString& chosen);
    QLineEdit* lineField(const QString& key, const QString& hint, QWidget* parent);
    void fieldTapped() const;
    void refreshSavedGroup();

    Arguments _arguments;
    bool _titleIsDefault = true;
    QString _source = QStringLiteral("both");
    QString _language = QStringLiteral("en");
    bool _consent = false;
    bool _keepAudio = true;
    bool _showDetails = false;
    QString _inputId;
    QString _outputId;
    std::vector<AudioDevice> _devices;
    std::size_t _meetingCount = 0;
    bool _applyingTitle = false;

    QLineEdit* _title = nullptr;
    QPushButton* _detailsButton = nullptr;
    QLineEdit* _participants = nullptr;
    GrowingTextField* _agenda = nullptr;
    QLineEdit* _when = nullptr;
    std::vector<Chip*> _sourceChips;
    std::vector<Chip*> _languageChips;
    DeviceRow _mic;
    DeviceRow _system;
    OverlayExportToggle* _consentSwitch = nullptr;
    OverlayExportToggle* _keepAudioSwitch = nullptr;
    OverlayFormGroup* _savedGroup = nullptr;
    QLineEdit* _search = nullptr;
    OverlayHint* _noMatch = nullptr;
    QWidget* _cardBox = nullptr;
    QVBoxLayout* _cardLayout = nullptr;
    std::vector<MeetingSavedCard*> _cards;
};

}  // namespace quillon
