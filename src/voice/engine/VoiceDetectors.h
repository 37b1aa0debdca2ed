#pragma once

#include "model/voice/VoiceAxis.h"
#include "voice/engine/VoiceCeiling.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <map>

namespace scrivet {

// Model-free measures of a text on six of the voice axes. Pure functions.
namespace VoiceDetectors {

// One measurement of a text on one axis.
struct Measurement {
    VoiceAxis axis = VoiceAxis::plainOrnate;
    // 0 (the axis's left pole) to 100 (its right pole).
    double position = 0;
    // The detector's own number, in the unit of its axis.
    double rawMetric = 0;
    // Up to three sentences that pull hardest toward the side the text is on.
    QStringList drivers;

    friend bool operator==(const Measurement &, const Measurement &) = default;
};

using Measurements = std::map<VoiceAxis, Measurement>;

// Measures the text (paragraphs separated by blank lines) on hedgedCommitted,
// clippedRolling, formalConversational, absentPresent and
// compressedUnfolded, and on plainOrnate when a scorer is given. Empty when
// the text, once quotations are removed, has no sentences or fewer words than
// the minimum (or none at all).
Measurements measure(const QString &text, const VoiceCeiling::Scorer *scorer, qint64 minimumWordCount);

// The text without anything inside double quotation marks (straight or
// curly); an unclosed quotation runs to the end. Space runs are collapsed and
// a space before , . ; : ! ? is removed.
QString stripQuotations(QStringView text);

// Lower-case words: letters, numbers and apostrophes, other characters
// separating them, apostrophes trimmed from both ends of each word.
QStringList words(QStringView text);
QString normalizedText(QStringView text);

// The hedge phrases in one sentence, longest first, each occurrence consumed
// once found (so "seems like" is not also "seems").
QStringList hedgePhrases(QStringView sentence);

// A normalised word that is a contraction ("don't", "it's"; not a possessive
// such as "writer's").
bool isContraction(QStringView word);

// The texts of the first three sentences ordered by their numbers, highest
// first when the position is 50 or more, lowest first below it; ties keep
// sentence order.
QStringList driverSentences(const QStringList &sentences, const QList<double> &numbers, double position);

// The detectors, one per axis.
Measurement measureHedging(const QStringList &sentences);
Measurement measureSentenceLength(const QStringList &sentences);
Measurement measureFormality(const QStringList &sentences, qint64 totalWordCount);
Measurement measureFirstPerson(const QStringList &sentences, qint64 totalWordCount);
Measurement measureCompression(const QStringList &sentences, qint64 paragraphCount);
Measurement measureOrnament(const QStringList &sentences, QStringView text, const FrequencyCorpus &corpus);

// The fixed word lists.
const QStringList &hedgePhraseList();
const QSet<QString> &informalWords();
const QSet<QString> &firstPersonWords();
const QSet<QString> &subordinators();

} // namespace VoiceDetectors

} // namespace scrivet
