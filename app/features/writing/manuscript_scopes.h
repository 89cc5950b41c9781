// The section scopes of an uploaded manuscript: which part of it the writing preview's Original
// holds. A scope is "whole", the id of a named scope (a section matches it when its lower-cased
// name contains one of the scope's patterns), or "section:" followed by a section name. These
// functions choose the scope a manuscript opens on, write out the text of a scope, and list the
// chips the scope picker offers.
//
// Lengths are UTF-16 code units. Constant data and pure functions; any thread.
#pragma once

#include "app/core/api/records/document_section.h"
#include "app/core/api/records/document_text_result.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quillon {

struct SectionScope {
    QString id;
    QString label;
    // Lower-case substrings of a section name; none for "whole".
    QStringList patterns;
};

// A chip of the scope picker: the scope it selects and its label.
struct ScopeChip {
    QString scope;
    QString label;

    bool operator==(const ScopeChip&) const = default;
};

inline constexpr char kWholeScope[] = "whole";
inline constexpr char kSectionScopePrefix[] = "section:";
// From this length on a manuscript is long: it opens on a section and its whole text is
// worth a note.
inline constexpr qsizetype kLongManuscriptLength = 16000;
// The longest section a manuscript opens on by itself (the rewriting tools' limit).
inline constexpr qsizetype kMaxDefaultSectionLength = 64000;

// "whole" first, then the five named scopes, in the order a default is looked for.
const std::vector<SectionScope>& sectionScopes();

// The scope a freshly read manuscript opens on.
QString defaultScope(const DocumentTextResult& result);
// The sections, in order, that match any of `patterns`; all of them when there are none.
std::vector<DocumentSection> matchingSections(const std::vector<DocumentSection>& sections,
                                              const QStringList& patterns);
// The text the Original gets for `scope`: each chosen section as "## " + name, two line feeds and
// its text, joined with two line feeds; the whole text when the scope chooses nothing.
QString textForScope(const QString& text, const std::vector<DocumentSection>& sections, const QString& scope);
// A section scope's name, a named scope's label, "Whole document" for anything else.
QString scopeLabel(const QString& scope);
// Whether a manuscript is long or sectioned enough to offer a choice of scope.
bool showScopePicker(const QString& text, const std::vector<DocumentSection>& sections);
// "Whole document", the named scopes some section matches, then one chip per distinct name of
// the sections that start with "part " or "page " or match no named scope, first one first.
std::vector<ScopeChip> scopeChips(const std::vector<DocumentSection>& sections);

}  // namespace quillon
