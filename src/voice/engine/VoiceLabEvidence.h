#pragma once

#include "model/project/Mode.h"
#include "model/voice/VoiceAxis.h"
#include "model/voice/VoiceDecisions.h"
#include "model/voice/VoiceEvidenceItem.h"
#include "model/voice/VoiceSittingContent.h"
#include "voice/engine/PortraitBuilder.h"
#include "voice/engine/VoiceDetectors.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <utility>
#include <vector>

namespace scrivet {

// The model-free rules around the portrait: evidence made from each step of
// the Voice Lab sitting and from samples and admired passages, the reserve
// pairs, and the sentences and line the mirror shows. Pure functions.
namespace PortraitBuilder {

// The sentence the mirror shows as the one the writer chose: their latest
// own sentence on the axis, else the built-in pair's sentence on the side of
// `position`. The flag says whether the text is the writer's own.
std::optional<std::pair<QString, bool>> exampleSentence(VoiceAxis axis, const std::vector<VoiceEvidenceItem> &items,
                                                        double position);

// The entry nearest the middle when ordered by distance from `reference`,
// and the other texts ordered by how near they stood to it.
std::optional<std::pair<QString, QStringList>> splitAtMedian(const std::vector<std::pair<QString, double>> &entries,
                                                             double reference);

// The line shown under a chosen and a written sentence that disagree.
QString disagreementLine(VoiceAxis axis);

// Zero or one reach item for the answer to a sitting pair.
std::vector<VoiceEvidenceItem> choiceEvidence(const VoiceDecisions::SittingProgress::PairAnswer &answer,
                                              const VoiceSittingContent::Pair &pair, const QDateTime &now);

VoiceEvidenceItem paragraphEvidence(const VoiceDetectors::Measurement &measurement,
                                    const VoiceSittingContent::ParagraphSource &source, const QDateTime &now);
VoiceEvidenceItem pageEvidence(const VoiceDetectors::Measurement &measurement, const QDateTime &now,
                               const QString &sourceID);
VoiceEvidenceItem sampleEvidence(const VoiceDetectors::Measurement &measurement, std::optional<Mode> mode,
                                 const QDateTime &now, const QUuid &sampleID);
VoiceEvidenceItem admiredEvidence(const VoiceDetectors::Measurement &measurement, const QDateTime &now,
                                  const QUuid &passageID);

// One write item per measured axis of the small page, and a weightless
// overrun marker when the page ran past four finished sentences.
std::vector<VoiceEvidenceItem> smallPageEvidence(const QString &text, const QDateTime &now);

// Up to three reserve pairs to ask, where a pair answer and the writing
// disagree most.
QStringList reservePairIDs(const VoiceDecisions::SittingProgress &progress, const Portrait &portrait);

} // namespace PortraitBuilder

// The share (0 to 1) of the text's sentences that `earlier` does not hold,
// compared in normalised form.
double newSentenceFraction(const QString &text, const QString &earlier);

} // namespace scrivet
