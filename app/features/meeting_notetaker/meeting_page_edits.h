// MeetingPageEdits: what the note-taker screen remembers of the saved-meeting page while it
// lives: the text last typed into each editable field (by field key), the text last sent for
// each key, and the chosen export format.
//
// A field sends its text only when it differs from the record's current value and from the
// text last sent for its key, so Enter followed by the loss of focus, or every later loss of
// focus, does not send the same text again (a re-sent transcript line would mark every
// generated document stale). A failed send is forgotten, so the next loss of focus retries it.
//
// Owned by the note-taker screen (shared with the page it hosts); UI thread only.
#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace quillon {

class MeetingPageEdits {
public:
    void setTyped(const QString& key, const QString& text) { _typed.insert(key, text); }
    std::optional<QString> typed(const QString& key) const;
    // What was typed for `key` and not kept yet: it differs from the record's current value and
    // from the text last sent (a failed send is pending again).
    std::optional<QString> pending(const QString& key, const QString& currentValue) const;

    // True when `text` is to be sent for `key` (and it is then counted as sent).
    bool claimSend(const QString& key, const QString& text, const QString& currentValue);
    // Counts `text` as sent for `key` whatever it was (an explicit save).
    void markSent(const QString& key, const QString& text) { _sent.insert(key, text); }
    // The send of `text` failed: it may go again.
    void sendFailed(const QString& key, const QString& text);

    const QString& exportFormat() const { return _exportFormat; }
    void setExportFormat(const QString& format);

private:
    QHash<QString, QString> _typed;
    QHash<QString, QString> _sent;
    QString _exportFormat = QStringLiteral("docx");
};

}  // namespace quillon
