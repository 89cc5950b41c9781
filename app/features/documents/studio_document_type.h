// StudioDocumentType: one of the ten kinds of document the document studio writes, with the id
// the backend knows it by (sent as document_type), the label of the "Document type" field and
// the hint shown under the brief. studioDocumentTypes is the constant table in the field's order.
// Pure data; any thread.
#pragma once

#include <QString>

#include <vector>

namespace quillon {

inline constexpr char kCombinedDocumentTypeId[] = "combined";
inline constexpr char kFallbackBriefHint[] = "The facts and points this document should include.";

struct StudioDocumentType {
    QString id;
    QString label;
    QString briefHint;
};

const std::vector<StudioDocumentType>& studioDocumentTypes();
// The type `id`, or the first ("letter") when no type has that id.
const StudioDocumentType& studioDocumentType(const QString& id);
// The brief hint of `id`, or kFallbackBriefHint for an id of no type.
QString studioBriefHint(const QString& id);

}  // namespace quillon
