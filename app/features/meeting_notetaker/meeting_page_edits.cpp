/*
 * Decides whether a field's text still needs sending by comparing it, per key, with the record's
 * value and the text last sent.
 */
#include "app/features/meeting_notetaker/meeting_page_edits.h"

namespace quillon {

std::optional<QString> MeetingPageEdits::typed(const QString& key) const {
    const auto it = _typed.constFind(key);
    if (it == _typed.constEnd()) return std::nullopt;
    return *it;
}

std::optional<QString> MeetingPageEdits::pending(const QString& key, const QString& currentValue) const {
    const std::optional<QString> text = typed(key);
    if (!text || *text == currentValue) return std::nullopt;
    if (const auto it = _sent.constFind(key); it != _sent.constEnd() && *it == *text) return std::nullopt;
    return text;
}

bool MeetingPageEdits::claimSend(const QString& key, const QString& text, const QString& currentValue) {
    if (text == currentValue) return false;
    if (const auto it = _sent.constFind(key); it != _sent.constEnd() && *it == text) return false;
    // Recorded before the request has an answer, so the same text is refused meanwhile.
    _sent.insert(key, text);
    return true;
}

void MeetingPageEdits::sendFailed(const QString& key, const QString& text) {
    // Only the failed text is forgotten: if "B" was claimed after "A", a late failure of "A"
    // leaves "B" counted as sent.
    if (const auto it = _sent.constFind(key); it != _sent.constEnd() && *it == text) _sent.remove(key);
}

void MeetingPageEdits::setExportFormat(const QString& format) {
    _exportFormat = format.isEmpty() ? QStringLiteral("docx") : format;
}

}  // namespace quillon
