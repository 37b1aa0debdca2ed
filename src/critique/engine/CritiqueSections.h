#pragma once

#include "composition/text/DraftScopeInference.h"
#include "model/critique/CritiqueSectionScope.h"
#include "papercheck/core/PaperCheckResult.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

namespace scrivet {

class CritiqueResult;
class Draft;

// The sections of a draft that can be read one at a time, and what a reading
// of one needs: its text, its findings ceiling and its budget line. Scope
// paragraphs count from 0, the numbers of the request's "[¶N]" markers.
namespace CritiqueSections {

// The scope of a draft section, whose paragraphs count from 1.
CritiqueSectionScope fromDraftSection(const DraftScopeInference::Section &section);

// The heading sections of the body, or else its runs of at least 600 words
// ("Part 1", "Part 2", …); empty unless there are two or more.
QList<CritiqueSectionScope> sections(const QString &body);
// The paragraphs first...last joined by blank lines, the range clamped to the
// body; empty for an inverted range.
QString sectionText(const QString &body, qint64 firstParagraph, qint64 lastParagraph);
// Words / 250 rounded, halves up, within 3...8.
int findingsCeiling(qint64 words);
// "Section budget from the brief: …" for the first budget found at the
// section's first paragraph; none without one.
std::optional<QString> budgetLine(qint64 firstParagraph, const std::optional<PaperCheck::Result> &check);
// The newest reading of the first draft whose body is `body`, of the section
// with the scope's paragraph range, or of the whole paper without a scope.
CritiqueResult *latestReading(const QList<Draft *> &drafts, const QString &body,
                              const std::optional<CritiqueSectionScope> &scope);
// "2. Methods · 1,204 words", the count grouped the way `locale` writes it.
QString titleWithWordCount(const CritiqueSectionScope &scope, const QString &body, const QLocale &locale = QLocale());

} // namespace CritiqueSections

} // namespace scrivet
