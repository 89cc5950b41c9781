/*
 * Shared steps for app behaviours: getting text from an input or an upload, listing what arrived,
 * and handling an export. The text helpers prefer typed input over a file. For exports,
 * requestedExport checks the wish against the one format the caller offers, and attachExport
 * stores the finished bytes in the content object.
 */
#include "tools/backend/routes/app_run_parts.h"

#include "tools/backend/backend_context.h"
#include "tools/backend/files/docx_text.h"
#include "tools/backend/route_error.h"

#include <QRegularExpression>

namespace quillon::backend {

namespace {

// Longer inputs show as a word count, so the list stays one line per input.
constexpr qsizetype kShownInputChars = 80;

} // namespace

// Always throws; requestedExport relies on it not to return.
void invalidInput(const std::string &message) {
  throw RouteError(422, "app_input_invalid", message);
}

// Tries the file's own text first, then the docx reader, and last readableText, which also takes a
// docx that docxText gave no text for.
QString uploadText(const StoredFile &file) {
  if (const auto text = file.text())
    return *text;
  if (file.extension() == u"docx") {
    if (const auto text = docxText(file.bytes))
      return *text;
  }
  return readableText(file);
}

QString typedOrUploaded(const AppRun &run, const char *key,
                        const StoredFile *file) {
  // Trimmed first, so an input of only spaces counts as not typed and the upload is used.
  const QString typed = fromStd(run.input(key)).trimmed();
  if (!typed.isEmpty())
    return typed;
  return file ? uploadText(*file).trimmed() : QString();
}

// Serves inputs that resolveAppRun does not resolve, such as "call_file_id"; nullopt means the
// input was blank or not sent.
std::optional<StoredFile> namedUpload(const AppRun &run, const char *key) {
  const std::string id = trimmed(run.input(key));
  if (id.empty())
    return std::nullopt;
  return requireFile(run.context.store, run.request.installKey(), id,
                     FileFamily::file);
}

std::string inputsReceived(const AppRun &run,
                           const std::vector<StoredFile> &uploads) {
  std::string list;
  for (const auto &[key, value] : run.inputs.items()) {
    QString shown = fromStd(value.get<std::string>());
    const std::string id = trimmed(value.get<std::string>());
    bool named = false;
    if (key == "file_id" || key == "call_file_id") {
      for (const StoredFile &file : uploads) {
        if (file.id == id) {
          shown = file.filename;
          named = true;
          break;
        }
      }
    }
    // 80 characters still show, 81 do not; a line break counts at any length, so "one\ntwo" shows
    // as "(2 words)". File names are exempt.
    if (!named && (shown.size() > kShownInputChars || shown.contains(u'\n'))) {
      const int words = wordCount(shown);
      shown = QStringLiteral("(%1 %2)").arg(words).arg(
          words == 1 ? QStringLiteral("word") : QStringLiteral("words"));
    }
    list += "- " + key + ": " + toStd(shown.simplified()) + "\n";
  }
  return list.empty() ? std::string() : "\n### Inputs received\n\n" + list;
}

QString requestedExport(const AppRun &run, const QString &format) {
  const auto sent = run.inputs.find("export");
  if (sent == run.inputs.end())
    return {};
  // Sending the key at all asks for an export, so an empty value is refused too. The format must
  // be passed in lower case: " DOCX " matches "docx".
  const QString asked = fromStd(sent->get<std::string>()).trimmed().toLower();
  if (format.isEmpty())
    invalidInput("This tool offers no export file.");
  if (asked != format)
    invalidInput("This tool exports " + toStd(format.toUpper()) + " only.");
  return format;
}

void attachExport(Json &content, const QString &format, const QString &filename,
                  const QByteArray &bytes) {
  content["export_bytes_base64"] = bytes.toBase64().toStdString();
  content["export_filename"] = toStd(filename);
  content["export_format"] = toStd(format);
}

int wordCount(const QString &text) {
  static const QRegularExpression kSpace(QStringLiteral("\\s+"));
  // SkipEmptyParts keeps spaces at the ends from adding words: " a  b " counts 2, blank text 0.
  return static_cast<int>(text.split(kSpace, Qt::SkipEmptyParts).size());
}

} // namespace quillon::backend
