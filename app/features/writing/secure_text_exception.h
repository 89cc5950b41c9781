// The failures of the local text cipher that a user can cause, each with the sentence the
// secure-text form shows. Thrown by SecureTextCipher; caught by the form.
//
// A value type; any thread.
#pragma once

#include <QString>

#include <exception>
#include <string>

namespace quillon {

enum class SecureTextErrorCode { emptyText, emptyPassphrase, notEncrypted, unsupportedFormat, corrupt, rejected };

class SecureTextException : public std::exception {
public:
    explicit SecureTextException(SecureTextErrorCode code);

    SecureTextErrorCode errorCode() const { return _code; }
    // "empty_text", "empty_passphrase", "not_encrypted", "unsupported_format", "corrupt" or
    // "rejected".
    QString code() const;
    // The user's sentence for the code.
    QString message() const;
    const char* what() const noexcept override { return _what.c_str(); }

private:
    SecureTextErrorCode _code;
    std::string _what;
};

}  // namespace quillon
