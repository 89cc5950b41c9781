/*
 * Turns a failure code into two strings: a fixed identifier and a sentence for the user. Both are
 * looked up from the stored code on every call, while the constructor also keeps the sentence as
 * UTF-8, so the pointer from what() stays valid as long as the exception object does.
 */
#include "app/features/writing/secure_text_exception.h"

namespace quillon {

// Members are initialised in declaration order, and message() reads _code, so the class must keep
// _code declared before _what.
SecureTextException::SecureTextException(SecureTextErrorCode code)
    : _code(code), _what(message().toStdString()) {}

QString SecureTextException::code() const {
    switch (_code) {
    case SecureTextErrorCode::emptyText:
        return QStringLiteral("empty_text");
    case SecureTextErrorCode::emptyPassphrase:
        return QStringLiteral("empty_passphrase");
    case SecureTextErrorCode::notEncrypted:
        return QStringLiteral("not_encrypted");
    case SecureTextErrorCode::unsupportedFormat:
        return QStringLiteral("unsupported_format");
    case SecureTextErrorCode::corrupt:
        return QStringLiteral("corrupt");
    case SecureTextErrorCode::rejected:
        return QStringLiteral("rejected");
    }
    // Reached only when _code holds a value outside the enumerators; without a default case,
    // compilers can warn when a new enumerator is missing from the switch.
    return QStringLiteral("corrupt");
}

QString SecureTextException::message() const {
    switch (_code) {
    case SecureTextErrorCode::emptyText:
        return QStringLiteral("Select or type the text to encrypt.");
    case SecureTextErrorCode::emptyPassphrase:
        return QStringLiteral("Enter a passphrase.");
    case SecureTextErrorCode::notEncrypted:
        return QStringLiteral("This is not Quillon AI encrypted text. Switch to Encrypt, or select an encrypted block.");
    case SecureTextErrorCode::unsupportedFormat:
        return QStringLiteral("This encrypted text uses a format Quillon AI does not support.");
    case SecureTextErrorCode::corrupt:
        return QStringLiteral("This encrypted text is damaged and cannot be opened.");
    case SecureTextErrorCode::rejected:
        return QStringLiteral("The passphrase is incorrect, or the encrypted text was changed.");
    }
    return {};
}

}  // namespace quillon
