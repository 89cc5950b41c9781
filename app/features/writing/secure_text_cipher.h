// Passphrase encryption of selected text, entirely on this computer (nothing goes to the
// backend). The output is one line of printable text: "BRINDLEX-ENC-V1:" and the base64url form
// of a JSON envelope holding the Argon2id parameters, the salt, the nonce and the AES-256-GCM
// ciphertext with its tag, so that captured text can be recognised and decrypted again.
//
// Owner: the secure-text form, one instance per operation. Thread: called on the UI thread; the
// Argon2id key derivation (the slow step, about 19 MiB and two passes) runs on a worker of the
// global thread pool and is awaited, so the UI stays responsive. Each operation holds its own
// copies of what it needs, so the instance may be dropped while an operation runs.
//
// User-caused failures throw SecureTextException; a wrong passphrase and changed text both give
// "rejected". Other failures of the platform's cryptography (no random bytes, no memory for the
// derivation) are thrown as std::runtime_error.
#pragma once

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <optional>

namespace quillon {

enum class SecureTextMode { encrypt, decrypt };

inline constexpr char kSecureTextPrefix[] = "BRINDLEX-ENC-V1:";

// The text, trimmed, begins with the prefix.
bool isBrindlexCiphertext(const QString& text);
// decrypt for encrypted text, else encrypt.
SecureTextMode detectSecureTextMode(const QString& text);
// "Enter a passphrase." for an empty passphrase; in encrypt mode "The passphrases do not match."
// unless the confirmation equals it exactly (nothing is trimmed); otherwise nothing.
std::optional<QString> passphraseProblem(const QString& confirmation, SecureTextMode mode,
                                         const QString& passphrase);

class SecureTextCipher {
public:
    // The Argon2id cost written into new envelopes. Decryption always uses the envelope's own
    // parameters, within the bounds below.
    struct Parameters {
        std::uint32_t memoryKiB = 19456;
        std::uint32_t passes = 2;
        std::uint32_t lanes = 1;
    };

    // What decryption accepts, so a crafted envelope cannot ask for more than 256 MiB.
    static constexpr std::int64_t kMinMemoryKiB = 8;
    static constexpr std::int64_t kMaxMemoryKiB = 262144;
    static constexpr std::int64_t kMaxPasses = 4;
    static constexpr std::int64_t kMaxLanes = 4;

    SecureTextCipher() = default;
    // Parameters outside the bounds decryption accepts make encrypt throw std::invalid_argument.
    explicit SecureTextCipher(Parameters parameters) : _parameters(parameters) {}

    const Parameters& parameters() const { return _parameters; }

    // Throws "empty_text" for an empty plaintext (white space alone is text), then
    // "empty_passphrase".
    QCoro::Task<QString> encrypt(QString plaintext, QString passphrase) const;
    // Text wrapped over several lines or with spaces inside still decrypts.
    QCoro::Task<QString> decrypt(QString text, QString passphrase) const;

private:
    Parameters _parameters;
};

}  // namespace quillon
