#pragma once

#include "composition/text/DraftScope.h"

#include <QString>
#include <QStringList>
#include <optional>

// Which part of a draft the writer means: a highlight, a paragraph range or a
// section named in the recent conversation, or the whole piece. Pure
// functions of their inputs; paragraphs are given as the editor splits them
// and numbered from 1.
namespace scrivet::DraftScopeInference {

// A section of a draft, by its heading, or a run of paragraphs. Identified by
// the first paragraph of `paragraphs`.
struct Section {
    QString title;
    ParagraphRange paragraphs;
    qsizetype words = 0;
    // The heading text lower-cased; empty for the opening and for runs.
    QString matchTitle;
    // The heading's normalised number, such as "2.1"; absent for the opening
    // and for runs.
    std::optional<QString> key;
    // The untitled stretch before the first heading.
    bool isOpening = false;

    int id() const { return paragraphs.first; }

    friend bool operator==(const Section &, const Section &) = default;
};

struct Inference {
    DraftScope scope = DraftScope::wholePiece(0);
    // The conversation named several sections by their headings, or sections
    // only through a capitalised word: the writer confirms or picks.
    bool isGuess = false;
    // The sections that fit, best first; empty unless a guess.
    QList<Section> candidates;

    friend bool operator==(const Inference &, const Inference &) = default;
};

struct SectionMatch {
    QList<Section> matches;
    bool ambiguous = false;
    bool byCapitalizedWord = false;

    friend bool operator==(const SectionMatch &, const SectionMatch &) = default;
};

// Conversation turns looked at, newest first.
inline constexpr int recentTurnCount = 6;
// The run length callers ask of `chunkSections`.
inline constexpr qsizetype defaultChunkWords = 600;

Inference infer(const std::optional<QString> &selection, const QStringList &turnTexts, const QStringList &paragraphs);
DraftScope scope(const std::optional<QString> &selection, const QStringList &turnTexts, const QStringList &paragraphs);
// The sections of a draft by its headings, the opening included; empty when
// the draft has no heading.
QList<Section> sections(const QStringList &paragraphs);
// Consecutive runs of at least `minWords` words; the last may fall short.
QList<Section> chunkSections(const QStringList &paragraphs, qsizetype minWords);
// The words of the paragraphs in `range` (clamped to the draft), or of all.
qsizetype wordCount(const QStringList &paragraphs, std::optional<ParagraphRange> range = std::nullopt);
// The paragraph numbers a text names ("¶4–¶6", "paragraphs 2 to 3"), in the
// order found, repetitions kept, limited to 1...paragraphCount.
QList<int> paragraphNumbers(const QString &text, int paragraphCount);
std::optional<SectionMatch> matchSections(const QString &text, const QList<Section> &sections);
std::optional<Section> matchedSection(const QString &text, const QList<Section> &sections);
std::optional<Section> smallestSection(ParagraphRange range, const QList<Section> &sections);
// The words that carry a capital inside a sentence, stripped and lower-cased.
QStringList capitalizedTerms(const QString &text);
std::optional<DraftScope> scopeFromTurns(const QStringList &turnTexts, const QStringList &paragraphs);

} // namespace scrivet::DraftScopeInference
