// The studio's table of document types: the ten ids the backend knows, in the field's order,
// and the fallbacks for an id of no type.
#include "app/features/documents/studio_document_type.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(StudioDocumentTypes, TenTypesInOrderEndingWithTheCombinedDocument) {
    std::vector<std::string> ids;
    for (const StudioDocumentType& type : studioDocumentTypes()) ids.push_back(type.id.toStdString());
    EXPECT_EQ(ids, (std::vector<std::string>{"letter", "memo", "report", "proposal", "agenda", "minutes", "sop",
                                             "checklist", "notice", "combined"}));
    EXPECT_EQ(studioDocumentTypes().back().label, QStringLiteral("Combined document"));
}

TEST(StudioDocumentTypes, UnknownIdsFallBack) {
    EXPECT_EQ(studioDocumentType(QStringLiteral("invoice")).id, QStringLiteral("letter"));
    EXPECT_EQ(studioBriefHint(QStringLiteral("invoice")), QString::fromUtf8(kFallbackBriefHint));
    EXPECT_EQ(studioBriefHint(QStringLiteral("agenda")), QStringLiteral("One agenda item per line."));
}

}  // namespace
}  // namespace quillon
