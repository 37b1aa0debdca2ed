/*
 * Turns critique data into the words and small states that the critique screen shows, without
 * changing any of it. The reader chip and brief facts are built as value structs, and the
 * critiqueScreen functions cover the streaming blocks, closing letter, reading details, final
 * state and paper checks. The streaming functions share one rule: a tag in the completed set uses
 * its stored text, and otherwise the live section supplies the text if it has the same tag.
 * Optional results mean there is nothing to show.
 */
#include "critique/core/CritiqueScreenText.h"

#include "brief/engine/ProjectBriefLookups.h"
#include "core/Text.h"
#include "critique/engine/CritiqueReadingSummary.h"
#include "design/core/DateWording.h"
#include "model/brief/BriefDocument.h"
#include "model/critique/CritiqueResult.h"
#include "model/critique/ParagraphCitations.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"

namespace scrivet {

namespace {

const QString middleDot = QStringLiteral(" \u00B7 ");

bool hasReaderText(const std::optional<Recipient> &recipient)
{
    // A recipient that yields no prompt context counts as no reader, even though the optional
    // holds a value.
    return recipient && recipient->promptContext().has_value();
}

} // namespace

// A reader from the brief gets a suffix and any other a prefix: a label "Editor" reads "Editor ·
// from your rubric" in the first case and "Reading as Editor" in the second.
CritiqueReaderChipText CritiqueReaderChipText::forRecipient(const std::optional<Recipient> &recipient)
{
    CritiqueReaderChipText text;
    if (!hasReaderText(recipient)) {
        text.name = QStringLiteral("Pick a reader");
        return text;
    }
    text.name = recipient->displayLabel();
    text.hasReader = true;
    if (recipient->origin == Recipient::Origin::brief) {
        text.suffix = QStringLiteral(" \u00B7 from your rubric");
        text.derivedFromBrief = true;
    } else {
        text.prefix = QStringLiteral("Reading as ");
    }
    return text;
}

QString CritiqueReaderChipText::accessibleName() const
{
    // Leaves out the suffix, so where the reader came from is told by the tooltip and not by the
    // name.
    return prefix + name;
}

QString CritiqueReaderChipText::toolTip() const
{
    QString sentence;
    // Tested before hasReader, which is also true for a reader built from the brief and would give
    // it the general sentence.
    if (derivedFromBrief)
        sentence = QStringLiteral("Scrivet built this reader from your assignment and rubric. Change or edit it to "
                                  "read as someone else.");
    else if (hasReader)
        sentence = QStringLiteral("Change the reader Scrivet reads this draft as \u2014 re-reads with the new "
                                  "recipient.");
    else
        sentence = QStringLiteral("Describe the reader Scrivet should read this draft as \u2014 re-reads with that "
                                  "recipient.");
    return prefix + name + QStringLiteral(" \u2014 ") + sentence;
}

CritiqueBriefFacts CritiqueBriefFacts::of(const Project &project)
{
    CritiqueBriefFacts facts;
    facts.kindLabel = briefLookups::briefKindLabel(project);
    const QList<BriefDocument *> documents = project.briefDocuments();
    facts.documentCount = documents.size();
    facts.hasDocuments = !documents.isEmpty();
    for (const BriefDocument *document : documents) {
        const QString role = document->roleRaw();
        // Any role other than these two counts as a rubric, including one this code doesn't know.
        if (role != QStringLiteral("prompt") && role != QStringLiteral("reference")) {
            facts.hasRubric = true;
            break;
        }
    }
    // The criteria come from the checklist merged over the project's documents, so a rubric
    // document without such a checklist leaves the count untouched.
    if (const std::optional<BriefChecklist> checklist = BriefDocument::mergedChecklist(project))
        facts.criteriaCount = qsizetype(checklist->rubric.size());
    return facts;
}

std::optional<CritiqueBriefFacts> CritiqueBriefFacts::of(const CritiqueViewModel &viewModel)
{
    Project *project = viewModel.activeProject();
    // The facts are offered only for an academic paper; any other piece gets none, even with brief
    // documents.
    if (!project || !viewModel.isAcademicPaper())
        return std::nullopt;
    return of(*project);
}

namespace critiqueScreen {

QString paragraphLabel(qint64 paragraph)
{
    // Paragraphs are stored from zero and shown from one, so 0 becomes "¶1".
    return QStringLiteral("\u00B6") + QString::number(paragraph + 1);
}

QString paragraphHelp(qint64 paragraph, bool streaming)
{
    return QStringLiteral("Show paragraph ") + QString::number(paragraph + 1) +
        (streaming ? QStringLiteral(" in the draft below") : QStringLiteral(" in Findings"));
}

const QSet<QString> &readerExperienceTags()
{
    static const QSet<QString> tags{QStringLiteral("opening_hook"), QStringLiteral("disengagement"),
                                    QStringLiteral("recipient_simulation")};
    return tags;
}

std::optional<QString> streamingBlockText(const QString &tag, const QString &stored, const QSet<QString> &completed,
                                          const std::optional<CritiqueViewModel::LiveSection> &live)
{
    QString text;
    // Completion is checked first, so a finished block shows its stored text even while a live
    // section still carries its tag. If that stored text is blank the block is hidden, with no
    // fallback to the live text.
    if (completed.contains(tag))
        text = stored.trimmed();
    else if (live && live->tag == tag)
        text = live->text;
    if (text.isEmpty())
        return std::nullopt;
    return writerParagraphCitations(text);
}

bool isLiveBlock(const QString &tag, const QSet<QString> &completed,
                 const std::optional<CritiqueViewModel::LiveSection> &live)
{
    // A tag that has completed is no longer live, so a block stops counting as live as soon as its
    // stored text takes over.
    return live && live->tag == tag && !completed.contains(tag);
}

std::optional<QString> centralArgumentText(const CritiqueAggregate &aggregate, const QSet<QString> &completed,
                                           const std::optional<CritiqueViewModel::LiveSection> &live)
{
    QString text;
    // Follows the same order as streamingBlockText(), with the stored text taken from the
    // aggregate.
    if (completed.contains(QStringLiteral("central_argument")))
        text = aggregate.centralArgument;
    else if (live && live->tag == QStringLiteral("central_argument"))
        text = live->text;
    if (text.isEmpty())
        return std::nullopt;
    return writerParagraphCitations(text);
}

bool readerExperienceStarted(const QSet<QString> &completed, const std::optional<CritiqueViewModel::LiveSection> &live)
{
    for (const QString &tag : readerExperienceTags()) {
        // One finished tag of the three is enough; failing that, a live one counts as a start.
        if (completed.contains(tag))
            return true;
    }
    return live && readerExperienceTags().contains(live->tag);
}

std::optional<CritiqueSection> liveSectionForBar(const std::optional<CritiqueViewModel::LiveSection> &live)
{
    // The central argument is counted under reader experience here, though it is not among
    // readerExperienceTags(). Live text of any other tag marks no section.
    if (live && (readerExperienceTags().contains(live->tag) || live->tag == QStringLiteral("central_argument")))
        return CritiqueSection::readerExperience;
    return std::nullopt;
}

std::optional<QString> streamingLetterText(const CritiqueAggregate &aggregate, const QSet<QString> &completed)
{
    // The letter appears only when it is complete; its live text is never shown.
    if (!completed.contains(QStringLiteral("full_critique")) || text::isBlank(aggregate.fullCritique))
        return std::nullopt;
    return aggregate.fullCritique;
}

// Splits the letter at blank lines into paragraphs and headings. "## Next steps" counts two
// hashes, leaves " Next steps" and ends as the heading "Next steps".
QList<ClosingLetterBlock> closingLetterBlocks(const QString &markdown)
{
    QString text = writerParagraphCitations(markdown);
    // Must come before the split: with Windows line ends a blank line is "\r\n\r\n", which holds
    // no "\n\n", and the letter would stay one block.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QList<ClosingLetterBlock> blocks;
    for (const QString &raw : text.split(QStringLiteral("\n\n"))) {
        const QString piece = raw.trimmed();
        // Four line breaks in a row leave an empty piece between two paragraphs, which is skipped.
        if (piece.isEmpty())
            continue;
        qsizetype hashes = 0;
        while (hashes < piece.size() && piece.at(hashes) == QLatin1Char('#'))
            ++hashes;
        // The hashes must be followed by white space or the end, so "#1 priority" stays a
        // paragraph while a bare "##" is a heading with empty text.
        const bool heading = hashes > 0 &&
            (hashes == piece.size() || piece.at(hashes) == QLatin1Char(' ') || piece.at(hashes) == QLatin1Char('\t') ||
             piece.at(hashes) == QLatin1Char('\n'));
        if (!heading) {
            blocks.append({piece, false});
            continue;
        }
        QString rest = piece.mid(hashes);
        qsizetype from = 0;
        while (from < rest.size() && (rest.at(from) == QLatin1Char(' ') || rest.at(from) == QLatin1Char('\t')))
            ++from;
        qsizetype to = rest.size();
        // Stopping at from keeps the length passed to mid() from going negative when nothing is
        // left after the hashes.
        while (to > from && (rest.at(to - 1) == QLatin1Char(' ') || rest.at(to - 1) == QLatin1Char('\t')))
            --to;
        blocks.append({rest.mid(from, to - from), true});
    }
    return blocks;
}

// Joins the parts that apply, such as date, "v3", the reader's label and "reading 2 of this
// draft". A reading without a draft loses its version and count, and one without a usable reader
// loses the label.
QString readingMetaLine(const CritiqueResult &reading, const QTimeZone &zone)
{
    QStringList parts{CritiqueReadingSummary::formatDate(reading.createdAt(), zone)};
    Draft *draft = reading.draft();
    if (draft)
        parts.append(QStringLiteral("v") + QString::number(draft->version()));
    const std::optional<Recipient> recipient = reading.recipient();
    if (hasReaderText(recipient))
        parts.append(recipient->displayLabel());
    if (draft) {
        // The same count on every reading of the draft, an earlier one too.
        const qsizetype readings = draft->critiques().size();
        // A draft's only reading needs no count, so the part starts at two.
        if (readings >= 2)
            parts.append(QStringLiteral("reading %1 of this draft").arg(readings));
    }
    return parts.join(middleDot);
}

QString mechanicsNoteText(MechanicsNoteState state)
{
    switch (state) {
    case MechanicsNoteState::none: return {};
    case MechanicsNoteState::onForNextReading: return QStringLiteral("Grammar check on for the next reading");
    case MechanicsNoteState::offForNextReading: return QStringLiteral("Grammar check off for the next reading");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new state is left out.
    return {};
}

// The plural follows the total and not the pinned number: "1 of 3 findings pinned", but "1 of 1
// finding pinned".
QString pinnedSummary(qint64 pinned, qint64 count)
{
    return QString::number(pinned) + QStringLiteral(" of ") + QString::number(count) + QStringLiteral(" finding") +
        (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" pinned");
}

PrimaryActionsState primaryActionsState(const std::optional<QDateTime> &finalizedAt,
                                        const std::optional<QString> &latestReadinessRaw)
{
    // A final date outranks readiness, so a finalized piece stays final even if its latest reading
    // says otherwise.
    if (finalizedAt)
        return PrimaryActionsState::final;
    // A missing readiness never equals the text, so a piece without a reading, or with any other
    // value, falls through to revise.
    if (latestReadinessRaw == QStringLiteral("ready"))
        return PrimaryActionsState::ready;
    return PrimaryActionsState::revise;
}

PrimaryActionsState primaryActionsState(const CritiqueViewModel &viewModel)
{
    CritiqueResult *latest = viewModel.latestReading();
    return primaryActionsState(viewModel.finalizedAt(), latest ? latest->readinessRaw() : std::nullopt);
}

QString finalLabel(bool forSubmission, const QDateTime &finalizedAt, const QTimeZone &zone)
{
    return (forSubmission ? QStringLiteral("Ready to submit") : QStringLiteral("Final")) + middleDot +
        monthDayYearText(finalizedAt, zone);
}

QString markFinalLabel(bool forSubmission)
{
    return forSubmission ? QStringLiteral("Ready to submit") : QStringLiteral("Make it final");
}

QString startRevisingLabel(bool compact)
{
    return compact ? QStringLiteral("Start revising") : QStringLiteral("Start revising in Composition");
}

bool showsKeepRevising(PrimaryActionsState state, bool compact)
{
    // The compact layout never shows it, and in the revise state it isn't offered in the full
    // layout either.
    return !compact && state != PrimaryActionsState::revise;
}

QString readinessLabel(CritiqueReadiness readiness)
{
    switch (readiness) {
    case CritiqueReadiness::ready: return QStringLiteral("Ready to send");
    case CritiqueReadiness::close: return QStringLiteral("Close");
    case CritiqueReadiness::notYet: return QStringLiteral("Not yet");
    }
    return {};
}

std::optional<CritiqueReadiness> readinessOf(const std::optional<QString> &raw)
{
    if (!raw)
        return std::nullopt;
    return enumFromRaw<CritiqueReadiness>(*raw);
}

QList<CritiqueSection> offeredSections(bool academicPaper)
{
    // Only a paper has the rubric section, and it comes first; the other two keep their order in
    // both lists.
    if (academicPaper)
        return {CritiqueSection::rubric, CritiqueSection::findings, CritiqueSection::readerExperience};
    return {CritiqueSection::findings, CritiqueSection::readerExperience};
}

QString sectionBannerTitle(const QString &sectionTitle, const QDateTime &createdAt, const QTimeZone &zone)
{
    return QStringLiteral("Section reading") + middleDot + sectionTitle + middleDot +
        CritiqueReadingSummary::formatDate(createdAt, zone);
}

QString compactBandHelp(CritiqueReadiness readiness, const std::optional<QString> &note)
{
    // A note replaces the readiness label entirely and is not added to it.
    return note ? *note : readinessLabel(readiness);
}

// For example, 1200 words of 1500 with 1 missing, 2 thin and 1 issue gives, in a US English
// locale, "1,200 of 1,500 words · 1 missing · 2 thin · 1 to fix before submitting".
QString paperCheckSummary(qint64 words, std::optional<qint64> limit, const std::optional<RequirementsAudit> &audit,
                          bool auditInProgress, qsizetype submissionIssues, const QLocale &locale)
{
    QStringList parts;
    QString count = locale.toString(words);
    if (limit)
        count += QStringLiteral(" of ") + locale.toString(*limit);
    parts.append(count + QStringLiteral(" words"));
    // Checked before the audit's items, so counts from a half-finished audit are never shown as a
    // result.
    if (auditInProgress) {
        parts.append(QStringLiteral("checking requirements\u2026"));
    } else if (audit && !audit->items.empty()) {
        const std::map<RequirementsAudit::Status, qint64> counts = audit->statusCounts();
        const auto countOf = [&counts](RequirementsAudit::Status status) {
            const auto found = counts.find(status);
            // A status that is absent from the map counts as zero.
            return found == counts.end() ? qint64(0) : found->second;
        };
        const qint64 missing = countOf(RequirementsAudit::Status::missing);
        const qint64 thin = countOf(RequirementsAudit::Status::thin);
        // Both numbers are shown when either is above zero, so "0 missing · 2 thin" is possible.
        if (missing + thin > 0)
            parts.append(QString::number(missing) + QStringLiteral(" missing") + middleDot + QString::number(thin) +
                         QStringLiteral(" thin"));
        else
            parts.append(QStringLiteral("requirements met"));
    }
    if (submissionIssues > 0)
        parts.append(QString::number(submissionIssues) + QStringLiteral(" to fix before submitting"));
    return parts.join(middleDot);
}

QString rubricLineName(const CritiqueRubricLine &line)
{
    // A criterion without a name shows its id, so that its line is never blank when an id exists.
    return line.name.isEmpty() ? line.id : line.name;
}

QString rubricSubtitle(const QList<CritiqueRubricLine> &lines, bool expanded)
{
    // Open, the lines themselves show the levels, so the subtitle explains what they mean; closed,
    // it lists each name with its level.
    if (expanded)
        return QStringLiteral("Where a grader would likely place this draft. Not a grade.");
    QStringList parts;
    for (const CritiqueRubricLine &line : lines)
        parts.append(rubricLineName(line) + QLatin1Char(' ') + line.level);
    return parts.join(middleDot);
}

QString disclosureAccessibleName(const QString &name, bool open)
{
    return name + QStringLiteral(", ") + (open ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
}

} // namespace critiqueScreen

} // namespace scrivet
