/*
 * Groups a manuscript's sections under named scopes by looking for substrings in their names, and
 * turns a chosen scope back into text or a label. One constant table drives it all: its first row
 * stands for the whole document and has no patterns, so the searches over named scopes begin at
 * the second row. defaultScope and scopeChips hand out scope strings; textForScope and scopeLabel
 * read them back, testing the section prefix before looking in the table. A scope string that
 * leads to no section falls back to the whole document.
 */
#include "app/features/writing/manuscript_scopes.h"

#include <QSet>

#include <algorithm>

namespace quillon {

namespace {

QString nameOf(const DocumentSection& section) { return QString::fromStdString(section.name()); }

// Only the name is lower-cased, so the patterns must already be. A section can belong to several
// scopes: "Summary of Findings" matches both the abstract and the results patterns. An empty
// pattern list matches nothing here.
bool matches(const DocumentSection& section, const QStringList& patterns) {
    const QString name = nameOf(section).toLower();
    return std::any_of(patterns.begin(), patterns.end(), [&](const QString& p) { return name.contains(p); });
}

bool matchesAnyNamedScope(const DocumentSection& section) {
    const auto& scopes = sectionScopes();
    return std::any_of(scopes.begin() + 1, scopes.end(),
                       [&](const SectionScope& scope) { return matches(section, scope.patterns); });
}

bool anyMatches(const std::vector<DocumentSection>& sections, const QStringList& patterns) {
    return std::any_of(sections.begin(), sections.end(), [&](const DocumentSection& s) { return matches(s, patterns); });
}

// The pointer refers to the static table and stays valid; it is null for an id that has no row.
const SectionScope* scopeById(const QString& id) {
    for (const SectionScope& scope : sectionScopes()) {
        if (scope.id == id) return &scope;
    }
    return nullptr;
}

}  // namespace

const std::vector<SectionScope>& sectionScopes() {
    // The order of the rows matters: the first is the fallback label and is skipped by the named
    // searches, and the rest set the priority of the default scope and the order of the chips.
    static const std::vector<SectionScope> scopes{
        {QString::fromLatin1(kWholeScope), QStringLiteral("Whole document"), {}},
        {QStringLiteral("abstract"), QStringLiteral("Abstract"), {QStringLiteral("abstract"), QStringLiteral("summary")}},
        {QStringLiteral("introduction"),
         QStringLiteral("Introduction"),
         {QStringLiteral("introduction"), QStringLiteral("intro"), QStringLiteral("background")}},
        {QStringLiteral("methods"),
         QStringLiteral("Methods"),
         {QStringLiteral("method"), QStringLiteral("materials"), QStringLiteral("methodology")}},
        {QStringLiteral("results"), QStringLiteral("Results"), {QStringLiteral("result"), QStringLiteral("findings")}},
        {QStringLiteral("discussion"),
         QStringLiteral("Discussion"),
         {QStringLiteral("discussion"), QStringLiteral("conclusion"), QStringLiteral("limitations")}},
    };
    return scopes;
}

QString defaultScope(const DocumentTextResult& result) {
    const std::vector<DocumentSection>& sections = result.sections();
    // A text of 15999 units with one section opens whole; with two sections, or at 16000 units,
    // the search below runs.
    if (result.charCount() < kLongManuscriptLength && sections.size() <= 1) return QString::fromLatin1(kWholeScope);
    const auto& scopes = sectionScopes();
    // Table order decides, not document order: if Results stands before Abstract in the
    // manuscript, the abstract scope is still chosen.
    for (auto scope = scopes.begin() + 1; scope != scopes.end(); ++scope) {
        if (anyMatches(sections, scope->patterns)) return scope->id;
    }
    // With no named scope to open on, the first section that is not blank and fits the limit is
    // taken; a longer one is passed over, not cut.
    for (const DocumentSection& section : sections) {
        if (!QString::fromStdString(section.text()).trimmed().isEmpty() &&
            section.charCount() <= kMaxDefaultSectionLength) {
            return QString::fromLatin1(kSectionScopePrefix) + nameOf(section);
        }
    }
    return QString::fromLatin1(kWholeScope);
}

std::vector<DocumentSection> matchingSections(const std::vector<DocumentSection>& sections,
                                              const QStringList& patterns) {
    // No patterns means no filter here, whereas matches would turn every section down.
    if (patterns.isEmpty()) return sections;
    std::vector<DocumentSection> out;
    std::copy_if(sections.begin(), sections.end(), std::back_inserter(out),
                 [&](const DocumentSection& s) { return matches(s, patterns); });
    return out;
}

QString textForScope(const QString& text, const std::vector<DocumentSection>& sections, const QString& scope) {
    if (scope == QLatin1String(kWholeScope) || sections.empty()) return text;
    std::vector<DocumentSection> chosen;
    const QString prefix = QString::fromLatin1(kSectionScopePrefix);
    if (scope.startsWith(prefix)) {
        // Names are compared exactly, case included, and all sections sharing the name are chosen;
        // this is why scopeChips needs just one chip per name.
        const QString name = scope.mid(prefix.size());
        std::copy_if(sections.begin(), sections.end(), std::back_inserter(chosen),
                     [&](const DocumentSection& s) { return nameOf(s) == name; });
    } else if (const SectionScope* row = scopeById(scope); row && !row->patterns.isEmpty()) {
        chosen = matchingSections(sections, row->patterns);
    }
    // An unknown id, or a scope that no section matches, gives the full text instead of an empty
    // Original.
    if (chosen.empty()) return text;
    QStringList parts;
    for (const DocumentSection& section : chosen) {
        parts.append(QStringLiteral("## ") + nameOf(section) + QStringLiteral("\n\n") +
                     QString::fromStdString(section.text()));
    }
    return parts.join(QStringLiteral("\n\n"));
}

QString scopeLabel(const QString& scope) {
    const QString prefix = QString::fromLatin1(kSectionScopePrefix);
    if (scope.startsWith(prefix)) return scope.mid(prefix.size());
    if (const SectionScope* row = scopeById(scope)) return row->label;
    return sectionScopes().front().label;
}

bool showScopePicker(const QString& text, const std::vector<DocumentSection>& sections) {
    if (text.isEmpty()) return false;
    if (text.size() >= kLongManuscriptLength || sections.size() >= 2) return true;
    // A short manuscript with a single section gets the picker only if that section fits a named
    // scope, since otherwise there is nothing to choose between.
    return std::any_of(sections.begin(), sections.end(), matchesAnyNamedScope);
}

std::vector<ScopeChip> scopeChips(const std::vector<DocumentSection>& sections) {
    const auto& scopes = sectionScopes();
    std::vector<ScopeChip> chips{{scopes.front().id, scopes.front().label}};
    for (auto scope = scopes.begin() + 1; scope != scopes.end(); ++scope) {
        if (anyMatches(sections, scope->patterns)) chips.push_back({scope->id, scope->label});
    }
    // Holds names as written, so "Notes" and "notes" get separate chips, in line with the exact
    // comparison in textForScope.
    QSet<QString> named;
    for (const DocumentSection& section : sections) {
        const QString name = nameOf(section);
        const QString lower = name.toLower();
        const bool numbered = lower.startsWith(QStringLiteral("part ")) || lower.startsWith(QStringLiteral("page "));
        // A section already covered by a named chip gets none of its own, unless it is numbered:
        // "Part 2: Methods" appears under Methods and also as its own chip.
        if ((!numbered && matchesAnyNamedScope(section)) || named.contains(name)) continue;
        named.insert(name);
        chips.push_back({QString::fromLatin1(kSectionScopePrefix) + name, name});
    }
    return chips;
}

}  // namespace quillon
