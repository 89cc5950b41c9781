/*
 * Turns the export fields of a tool's JSON result into a named block of bytes and writes it to a
 * place the user picks. readResearchExportFile sorts the content into no file, an unreadable one
 * or a decoded one, with decodeStrictBase64 for the bytes and researchExportName for the name. The
 * extension is taken from that finished name, so the name and the dialog's type group agree.
 * saveResearchExportFile takes the file by value, so it stays alive across the wait for the
 * dialog.
 */
#include "app/features/floating_ui/widgets/workspaces/research/research_export_file.h"

#include "app/core/files/safe_save_name.h"
#include "app/core/files/save_bytes.h"
#include "app/core/kit/provider_container.h"
#include "app/core/window/file_dialog_service.h"
#include "app/features/floating_ui/widgets/formatted_output/export_formatted_document.h"
#include "app/providers.h"

#include <QDir>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>

namespace quillon {

namespace {

bool isUsableExtension(QStringView extension) {
    if (extension.isEmpty() || extension.size() > kExportFileMaxExtensionLength) return false;
    for (const QChar c : extension) {
        const char16_t u = c.unicode();
        // Explicit ranges rather than QChar::isLetterOrNumber, which would also accept letters and
        // digits outside ASCII.
        const bool ascii = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (!ascii) return false;
    }
    return true;
}

// After the last dot; empty when there is none.
QStringView extensionOf(const QString& name) {
    // "a.tar.gz" gives "gz" and "report." gives an empty view. The view points into `name`, so
    // `name` must outlive it.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : QStringView(name).mid(dot + 1);
}

bool isBase64Letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::optional<QByteArray> decodeStrictBase64(const std::string& text) {
    // Four characters carry up to three bytes, so padded text has a length that is a multiple of
    // 4: "TQ==" goes on, "TQ=" stops here.
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            ++padding;
            continue;
        }
        // A letter after the padding, or a character outside the alphabet.
        if (padding > 0 || !isBase64Letter(c)) return std::nullopt;
    }
    // Only the last group may be padded, with one "=" for two bytes or two for one byte. "A==="
    // passes the length test and the loop but is refused here.
    if (padding > 2) return std::nullopt;
    const QByteArray encoded = QByteArray::fromStdString(text);
    QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return std::move(decoded.decoded);
}

QString researchExportName(const QString& sent, const QString& toolId) {
    QString name = safeSaveName(sent);
    if (name.isEmpty()) name = safeSaveName(toolId);
    if (name.isEmpty()) name = QStringLiteral("export");
    // The unusable ending is kept and the fallback added after it: a cleaned name "notes.c++"
    // becomes "notes.c++.bin".
    if (!isUsableExtension(extensionOf(name))) name += u'.' + QString::fromLatin1(kExportFileFallbackExtension);
    return name;
}

QString researchExportExtension(const QString& name) {
    const QStringView extension = extensionOf(name);
    return isUsableExtension(extension) ? extension.toString() : QString::fromLatin1(kExportFileFallbackExtension);
}

ResearchExportReading readResearchExportFile(const Json& content, const QString& toolId) {
    if (!content.is_object()) return {};
    const auto bytes = content.find("export_bytes_base64");
    // A missing or null value means no file, as does an empty string below; a value of another
    // type counts as a damaged file.
    if (bytes == content.end() || bytes->is_null()) return {};
    if (!bytes->is_string()) return {.file = std::nullopt, .unreadable = true};
    const std::string& encoded = bytes->get_ref<const std::string&>();
    if (encoded.empty()) return {};
    std::optional<QByteArray> decoded = decodeStrictBase64(encoded);
    if (!decoded) return {.file = std::nullopt, .unreadable = true};

    QString sent;
    const auto filename = content.find("export_filename");
    if (filename != content.end() && !filename->is_null()) sent = toQString(jsonTextForm(*filename));
    const QString name = researchExportName(sent, toolId);
    return {
        .file =
            ResearchExportFile{.bytes = std::move(*decoded), .name = name, .extension = researchExportExtension(name)},
        .unreadable = false};
}

QCoro::Task<std::optional<DownloadOutcome>> saveResearchExportFile(QWidget* caller, ProviderContainer& ref,
                                                                   ResearchExportFile file, QString savedSuffix) {
    if (!caller) co_return std::nullopt;
    // The widget may be destroyed while the coroutine is suspended; QPointer then turns null,
    // where the raw pointer would dangle.
    const QPointer<QWidget> alive(caller);
    // Held for the dialog, so a container torn down meanwhile cannot free it under us.
    const std::shared_ptr<FileDialogService> dialogs = ref.get(fileDialogProvider);
    FileTypeGroup group;
    group.label = file.extension.toUpper();
    group.extensions.append(file.extension);
    const std::optional<QString> path = co_await dialogs->saveLocation(file.name, std::move(group));
    // Tested before the write, so nothing is saved once the caller is gone, even if a path was
    // chosen.
    if (!alive || !path) co_return std::nullopt;
    if (!saveBytes(*path, file.bytes)) {
        co_return DownloadOutcome{.message = QStringLiteral("Could not save ") + QDir::toNativeSeparators(*path) + u'.',
                                  .failed = true};
    }
    co_return DownloadOutcome{.message = QStringLiteral("Saved ") + file.name + savedSuffix};
}

}  // namespace quillon
