#pragma once

#include "model/project/Mode.h"
#include "model/voice/VoiceAxis.h"
#include "model/voice/VoiceDecisions.h"
#include "model/voice/VoiceEvidenceItem.h"
#include "model/voice/VoiceSittingContent.h"
#include "voice/engine/PortraitBuilder.h"
#include "voicelab/core/NextStep.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>
#include <set>
#include <utility>
#include <vector>

// Everything the Voice Lab says: its next step, the words for axes,
// positions, bands, evidence and kinds of writing, the explanations of marks
// and gaps, the sitting's hunch, the blind test's framing and tally, draft
// names and the reading's progress. Pure functions of their arguments; dates
// are worded in English, in the given time zone (the writer's by default).
// The one-line axis question is axisDescription() in model/voice/VoiceAxis.h.
namespace scrivet::VoiceLabPresentation {

// The next step.
NextStep nextStep(const VoiceDecisions &decisions, bool isReading);
// "a story", "an argument or analysis", … "a piece of writing" for none and
// for ambiguous.
QString kindNoun(std::optional<Mode> mode);
// The noun alone: "story", … "piece of writing".
QString kindNounWithoutArticle(std::optional<Mode> mode);
// The axis question lower-cased without its full stop: "how sure your claims sound".
QString gapPhrase(VoiceAxis axis);
// The text of an action on the next-step card.
QString actionText(NextStep::Action action, NextStep::Stage stage);

// Axis groups, in axis order.
const std::vector<VoiceAxis> &coreAxes();
const std::vector<VoiceAxis> &registerAxes();

// Where a position sits: "near plain", "a little toward plain", "in the
// middle", "a little toward ornate", "near ornate".
QString positionPhrase(VoiceAxis axis, double position);
// How a position reads: "very plain", "fairly plain", "between plain and
// ornate", "fairly ornate", "very ornate".
QString bandPhrase(VoiceAxis axis, double position);
// The spoken summary of a chart row.
QString axisRowLabel(VoiceAxis axis, const std::optional<PortraitBuilder::Mark> &write,
                     const std::optional<PortraitBuilder::Mark> &reach);
// "Pair choice", "Your own sentence", …
QString sourceLabel(VoiceEvidenceItem::Source source);
// One line of a mark's hover text; none without a position.
std::optional<QString> evidenceLine(const VoiceEvidenceItem &item);
QString evidenceList(const QString &title, const std::vector<VoiceEvidenceItem> &items);
// The writer's own lowest and highest measured sentences on the axis, when
// they lie at least 10 apart.
std::optional<std::pair<VoiceEvidenceItem, VoiceEvidenceItem>>
writeExtremes(VoiceAxis axis, const std::vector<VoiceEvidenceItem> &items);
// "Narrative", …; "Not sure" for none.
QString modeLabel(std::optional<Mode> mode);
// "Narrative · Dec 15, 2026".
QString modeDateLine(std::optional<Mode> mode, const QDateTime &date,
                     const QTimeZone &zone = QTimeZone::systemTimeZone());
// "1 sentence of about 6".
QString sentenceShapeLabel(qint64 count, qint64 about);
// A position rounded to a whole number, halves away from zero.
QString roundedPosition(double position);

// Explanations, summaries and tallies.
QString reachExplanation(VoiceAxis axis, const std::vector<VoiceEvidenceItem> &items,
                         const std::optional<PortraitBuilder::Mark> &reach);
QString byKindExplanation(VoiceAxis axis, const std::vector<std::pair<Mode, PortraitBuilder::Mark>> &kinds,
                          const std::optional<PortraitBuilder::Mark> &reach,
                          const std::vector<VoiceEvidenceItem> &items);
QString gapExplanation(VoiceAxis axis, std::optional<Mode> mode, const std::optional<PortraitBuilder::Mark> &write,
                       const std::optional<PortraitBuilder::Mark> &reach,
                       const std::optional<PortraitBuilder::Gap> &gap, const std::vector<VoiceEvidenceItem> &items);
// The hunch paragraph after the sitting; `choices` counts the writer's picks.
QString sittingSummary(VoiceAxis axis, std::optional<Mode> mode, qint64 choices, double write, double reach);
QString heardKindsNote(const std::set<Mode> &heard, bool hasWriting);
QString blindTestFraming(const VoiceSittingContent::ParagraphSource &source);
const QStringList &giveawayTells();
QString giveawaySummary(const QSet<QString> &tells, const QString &note);
QString tallyLine(qint64 passed, qint64 rounds);
QString draftLabel(const QDateTime &date, const QDateTime &now, const QTimeZone &zone = QTimeZone::systemTimeZone());
QString readingProgressLine(const std::optional<std::pair<qint64, qint64>> &progress);

} // namespace scrivet::VoiceLabPresentation
