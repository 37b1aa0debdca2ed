/*
 * Turns stored readings into the rows and short labels used for a list of kept readings.
 * critiqueReadings collects the model's own pointers, and CritiqueReadingSummary::of copies one
 * reading into a plain value, which dateVersionLine and verdictLine then word without going back
 * to the model. The shared section memory, the section titles and the word count label of a draft
 * are defined here too.
 */
#include "critique/engine/CritiqueReadingSummary.h"

#include "core/Text.h"
#include "critique/engine/CritiqueSection.h"
#include "critique/engine/CritiqueSectionMemory.h"
#include "design/core/DateWording.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "word/markdown/DocxMarkdown.h"

#include <algorithm>

namespace scrivet {

namespace {

QString counted(qint64 count, const QString &number, const char *unit)
{
    return number + u' ' + QLatin1String(unit) + (count == 1 ? QString() : QStringLiteral("s"));
}

// Clears OmitGroupSeparator on a copy, so the caller's locale keeps its options. The C locale sets
// that flag by default and would otherwise print 1234 without a comma.
QString grouped(qint64 number, const QLocale &locale)
{
    QLocale withGroups = locale;
    withGroups.setNumberOptions(withGroups.numberOptions() & ~QLocale::OmitGroupSeparator);
    return withGroups.toString(number);
}

} // namespace

QString critiqueSectionTitle(CritiqueSection section, std::optional<qint64> findingsCount)
{
    switch (section) {
    case CritiqueSection::rubric: return QStringLiteral("Rubric");
    case CritiqueSection::findings:
        // The test is for presence, not value: a count of 0 gives "Findings (0)", and only a
        // missing count drops the brackets.
        return findingsCount ? QStringLiteral("Findings (") + QString::number(*findingsCount) + u')'
                             : QStringLiteral("Findings");
    case CritiqueSection::readerExperience: return QStringLiteral("Reader experience");
    }
    // Reached only by a value outside the enumerators. Without a default label a compiler can warn
    // when a new section has no title.
    return {};
}

const std::shared_ptr<CritiqueSectionMemory> &CritiqueSectionMemory::shared()
{
    static const std::shared_ptr<CritiqueSectionMemory> memory = std::make_shared<CritiqueSectionMemory>();
    return memory;
}

QList<CritiqueResult *> critiqueReadings(const Project &project)
{
    QList<CritiqueResult *> readings;
    for (Draft *draft : project.liveDrafts())
        readings.append(draft->critiques());
    // The comparison must stay strict: with >= two equal times would each sort before the other,
    // which the algorithm does not allow.
    std::stable_sort(readings.begin(), readings.end(),
                     [](const CritiqueResult *a, const CritiqueResult *b) { return a->createdAt() > b->createdAt(); });
    return readings;
}

std::optional<bool> ranGrammarCheck(const CritiqueResult &reading)
{
    // A stored false is an answer as well and is returned before the items are looked at.
    if (const std::optional<bool> stored = reading.includedMechanics())
        return stored;
    const std::optional<std::vector<CritiqueMechanicsItem>> items = reading.mechanics();
    if (items && !items->empty())
        return true;
    // An empty list is not read as a no, since a check that found nothing could leave one too.
    return std::nullopt;
}

CritiqueReadingSummary CritiqueReadingSummary::of(const CritiqueResult &reading,
                                                  const QHash<QString, QString> &criterionNames, bool isLatest)
{
    CritiqueReadingSummary summary;
    summary.id = reading.id();
    summary.createdAt = reading.createdAt();
    if (const Draft *draft = reading.draft())
        summary.draftVersion = draft->version();
    summary.readiness = reading.readiness();
    summary.findingsCount = reading.findings().size();
    QStringList pieces;
    // value_or returns the vector by value, so the loop keeps it alive after the temporary
    // optional is gone.
    for (const CritiqueRubricLine &line : reading.rubricAssessment().value_or(std::vector<CritiqueRubricLine>())) {
        // The brief's name for the id wins, then the name kept with the reading, then the bare id.
        const QString label = criterionNames.value(line.id, line.name.isEmpty() ? line.id : line.name);
        pieces.append(label + u' ' + line.level);
    }
    summary.rubricSummary = pieces.join(QStringLiteral(" \u00b7 "));
    // The qualifier is needed: inside this member function the plain name finds the bool field. An
    // undetermined check is stored as false.
    summary.ranGrammarCheck = scrivet::ranGrammarCheck(reading).value_or(false);
    summary.isLatest = isLatest;
    if (const std::optional<CritiqueSectionScope> scope = reading.sectionScope())
        summary.sectionTitle = scope->title;
    return summary;
}

QString CritiqueReadingSummary::formatDate(const QDateTime &at, const QTimeZone &zone)
{
    return monthDayTimeText(at, zone);
}

QString CritiqueReadingSummary::dateVersionLine(const QTimeZone &zone) const
{
    QString line = formatDate(createdAt, zone);
    if (draftVersion)
        line += QStringLiteral(" \u00b7 v") + QString::number(*draftVersion);
    return line;
}

QString CritiqueReadingSummary::verdictLine() const
{
    QStringList parts;
    if (readiness) {
        switch (*readiness) {
        case CritiqueReadiness::ready: parts.append(QStringLiteral("Ready to send")); break;
        case CritiqueReadiness::close: parts.append(QStringLiteral("Close")); break;
        case CritiqueReadiness::notYet: parts.append(QStringLiteral("Not yet")); break;
        }
    }
    // Added even without a readiness, so the line is never empty; zero takes the plural, "0
    // findings".
    parts.append(counted(findingsCount, QString::number(findingsCount), "finding"));
    return parts.join(QStringLiteral(" \u00b7 "));
}

QString critiqueWordCountLabel(const QString &text, bool isAcademicPaper, std::optional<qint64> wordLimit,
                               const QLocale &locale)
{
    // Other writing is counted by plain word splitting, and a limit passed with it is ignored.
    if (!isAcademicPaper) {
        const qint64 count = text::splitIntoWords(text::splitIntoParagraphs(text).join(u' ')).size();
        return counted(count, QString::number(count), "word");
    }
    const qint64 count = DocxMarkdown::wordCount(text, true, true);
    if (wordLimit)
        return grouped(count, locale) + QStringLiteral(" / ") + grouped(*wordLimit, locale) + QStringLiteral(" words");
    return counted(count, grouped(count, locale), "word");
}

} // namespace scrivet
