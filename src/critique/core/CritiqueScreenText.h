#pragma once

#include "brief/engine/RequirementsAudit.h"
#include "critique/core/CritiqueViewModel.h"
#include "model/critique/CritiqueReadiness.h"
#include "model/critique/CritiqueRubricLine.h"
#include "model/critique/Recipient.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace scrivet {

class CritiqueResult;
class Project;

// The reader chip's text: "Reading as " and a label, the brief's grader
// with " · from your rubric", or "Pick a reader".
struct CritiqueReaderChipText {
    QString prefix;
    QString name;
    QString suffix;
    bool hasReader = false;
    bool derivedFromBrief = false;

    static CritiqueReaderChipText forRecipient(const std::optional<Recipient> &recipient);
    // prefix + name.
    QString accessibleName() const;
    // prefix + name + " — " + what pressing the chip does.
    QString toolTip() const;

    friend bool operator==(const CritiqueReaderChipText &, const CritiqueReaderChipText &) = default;
};

// What the brief chip needs of the active project; the chip's label itself
// comes from the brief chip's own wording.
struct CritiqueBriefFacts {
    QString kindLabel;
    qsizetype documentCount = 0;
    qsizetype criteriaCount = 0;
    bool hasDocuments = false;
    // A document whose stored role is neither "prompt" nor "reference".
    bool hasRubric = false;

    // Absent unless the piece is an academic paper with an active project.
    static std::optional<CritiqueBriefFacts> of(const CritiqueViewModel &viewModel);
    static CritiqueBriefFacts of(const Project &project);
};

// One block of the closing letter.
struct ClosingLetterBlock {
    QString text;
    bool isHeading = false;
    friend bool operator==(const ClosingLetterBlock &, const ClosingLetterBlock &) = default;
};

// The primary actions' three states, decided in this order.
enum class PrimaryActionsState { final, ready, revise };

// The labels, enabled flags and rules of the critique screen's header,
// section bar, panels and bars, without widgets.
namespace critiqueScreen {

// Paragraphs are stored from 0 and shown from 1, as Composition shows them.
QString paragraphLabel(qint64 paragraph);
// "Show paragraph 8 in the draft below" (streaming) or "… in Findings".
QString paragraphHelp(qint64 paragraph, bool streaming);

// --- The reader's experience while streaming.
// The tags of the reader's experience blocks.
const QSet<QString> &readerExperienceTags();
// A block's text: the stored value trimmed once its tag closed, else the live
// text while its tag is being written; empty counts as none.
std::optional<QString> streamingBlockText(const QString &tag, const QString &stored, const QSet<QString> &completed,
                                          const std::optional<CritiqueViewModel::LiveSection> &live);
// Whether a block still shows growing text (drawn lighter).
bool isLiveBlock(const QString &tag, const QSet<QString> &completed,
                 const std::optional<CritiqueViewModel::LiveSection> &live);
std::optional<QString> centralArgumentText(const CritiqueAggregate &aggregate, const QSet<QString> &completed,
                                           const std::optional<CritiqueViewModel::LiveSection> &live);
bool readerExperienceStarted(const QSet<QString> &completed, const std::optional<CritiqueViewModel::LiveSection> &live);
// The reader's experience segment while its text (or the argument) streams.
std::optional<CritiqueSection> liveSectionForBar(const std::optional<CritiqueViewModel::LiveSection> &live);
// The letter once "full_critique" closed with text, untrimmed.
std::optional<QString> streamingLetterText(const CritiqueAggregate &aggregate, const QSet<QString> &completed);

// --- Letter.
// Cut at blank lines (CR LF read as LF); a block opening with "#"s followed
// by a space or the line's end is a heading without them.
QList<ClosingLetterBlock> closingLetterBlocks(const QString &markdown);

// --- Header.
// Time, "v" and the version, the reader, and "reading N of this draft" when
// the draft holds N >= 2 readings, joined by " · ".
QString readingMetaLine(const CritiqueResult &reading, const QTimeZone &zone = QTimeZone::systemTimeZone());
QString mechanicsNoteText(MechanicsNoteState state);

// --- Bottom bar and primary actions.
// "2 of 5 findings pinned"; the plural follows the count.
QString pinnedSummary(qint64 pinned, qint64 count);
PrimaryActionsState primaryActionsState(const std::optional<QDateTime> &finalizedAt,
                                        const std::optional<QString> &latestReadinessRaw);
PrimaryActionsState primaryActionsState(const CritiqueViewModel &viewModel);
// "Final · Dec 15, 2026" or "Ready to submit · Dec 15, 2026".
QString finalLabel(bool forSubmission, const QDateTime &finalizedAt,
                   const QTimeZone &zone = QTimeZone::systemTimeZone());
// "Ready to submit" or "Make it final".
QString markFinalLabel(bool forSubmission);
// "Start revising" (compact) or "Start revising in Composition".
QString startRevisingLabel(bool compact);
// Which buttons a state shows: "Keep revising" only in the full form.
bool showsKeepRevising(PrimaryActionsState state, bool compact);

// --- Verdicts and sections.
QString readinessLabel(CritiqueReadiness readiness);
std::optional<CritiqueReadiness> readinessOf(const std::optional<QString> &raw);
QList<CritiqueSection> offeredSections(bool academicPaper);
// "Section reading · Methods · Mar 4, 3:07 PM".
QString sectionBannerTitle(const QString &sectionTitle, const QDateTime &createdAt,
                           const QTimeZone &zone = QTimeZone::systemTimeZone());
// The compact band's tooltip: the note when there is one (even empty), else
// the verdict's label.
QString compactBandHelp(CritiqueReadiness readiness, const std::optional<QString> &note);

// --- Panels.
// "1,480 of 1,500 words · 3 missing · 0 thin · 1 to fix before submitting".
QString paperCheckSummary(qint64 words, std::optional<qint64> limit, const std::optional<RequirementsAudit> &audit,
                          bool auditInProgress, qsizetype submissionIssues, const QLocale &locale = QLocale());
QString rubricLineName(const CritiqueRubricLine &line);
QString rubricSubtitle(const QList<CritiqueRubricLine> &lines, bool expanded);
QString disclosureAccessibleName(const QString &name, bool open);

} // namespace critiqueScreen

} // namespace scrivet
