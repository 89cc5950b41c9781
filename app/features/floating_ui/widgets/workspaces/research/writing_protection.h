// WritingProtection: the writing preview's text-protection mode, the picker's extra entry
// "Protect text". In that mode the preview shows, under its note line, the passphrase form that
// encrypts or decrypts the Original on this computer, and, last in its body, the preview of the
// form's result. Passphrases stay in the form's fields; nothing of them reaches the session or
// the preview.
//
// Makes the two blocks for the preview to place; they belong to the preview's body. UI thread only.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QPlainTextEdit;
class QWidget;

namespace quillon {

class SecureTextForm;
class WritingPane;

inline constexpr char kProtectToolId[] = "secure_text";
inline constexpr char kProtectToolLabel[] = "Protect text";
inline constexpr char kProtectToolDescription[] = "Encrypt or decrypt on this computer with a passphrase.";
inline constexpr char kProtectSourceHint[] = "Type, paste, or select the text.";

class WritingProtection {
public:
    static constexpr int kPreviewMaxHeight = 110;

    struct Fields {
        // The mode is on: the blocks show.
        bool shown = false;
        // The session's selection text, empty when none.
        QString text = {};
        bool busy = false;
        // The session's preview text: the form's last result.
        std::optional<QString> preview = std::nullopt;
        std::function<void()> onFieldTap = {};
        std::function<void()> onBegin = {};
        std::function<void(const QString& result, const QString& message)> onResult = {};
        std::function<void(const QString& code, const QString& message)> onError = {};
    };

    // The form works on `source`, the preview's Original.
    WritingProtection(QPlainTextEdit* source, QWidget* body);

    void apply(Fields fields);

    // The form with the gap above it, and the "Preview" section.
    QWidget* formBlock() const { return _formBlock; }
    QWidget* previewBlock() const { return _previewBlock; }
    SecureTextForm* form() const { return _form; }
    WritingPane* preview() const { return _preview; }

private:
    QWidget* _formBlock = nullptr;
    SecureTextForm* _form = nullptr;
    QWidget* _previewBlock = nullptr;
    WritingPane* _preview = nullptr;
};

}  // namespace quillon
