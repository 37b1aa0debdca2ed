#pragma once

#include "core/RawEnum.h"
#include "model/project/AuthorshipLedger.h"

#include <QByteArray>
#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

namespace scrivet {

// Finds, without a model, the phrases language models are known to overuse,
// from the lexicon shipped as the resource "ai-tells".
namespace AITells {

struct Category {
    QString id;
    QString name;
    // The explanation shown to the writer with the group.
    QString explain;

    friend bool operator==(const Category &, const Category &) = default;
};

// One phrase pattern. Tokens are separated by spaces; the token "_" stands
// for one to three words; a straight apostrophe also matches a curly one.
// The scanner reads only the pattern; the rest travels with each hit.
struct Entry {
    QString pattern;
    QString category;
    QString source;
    std::optional<double> ratio;
    std::optional<QString> ratioBasis;

    friend bool operator==(const Entry &, const Entry &) = default;
};

size_t qHash(const Entry &entry, size_t seed = 0);

struct Lexicon {
    qint64 version = 0;
    // In the order groups are presented.
    QList<Category> categories;
    // In the order patterns are applied; an earlier entry wins a tie.
    QList<Entry> entries;

    // Throws JsonError when a required key is missing or of the wrong type.
    static Lexicon decode(QByteArrayView bytes);
    QByteArray encode() const;

    friend bool operator==(const Lexicon &, const Lexicon &) = default;
};

// Who wrote the sentence a hit lies in.
enum class Authorship {
    scrivet, // the mentor wrote it into the draft (it is in the authorship ledger)
    writer,
};

struct Hit {
    // Among the non-blank paragraphs of the text, from 0.
    qint64 paragraphIndex = 0;
    // Start of the match in the paragraph, in UTF-16 code units.
    qint64 offset = 0;
    QString matched;
    // The sentence holding the match's start, or the trimmed paragraph.
    QString sentence;
    Entry entry;
    Authorship authorship = Authorship::writer;

    // "<paragraphIndex>-<offset>", e.g. "2-17".
    QString id() const;

    friend bool operator==(const Hit &, const Hit &) = default;
};

struct Result {
    // In paragraph order, then by offset.
    QList<Hit> hits;
    qint64 wordCount = 0;
    qint64 emDashCount = 0;

    friend bool operator==(const Result &, const Result &) = default;
};

// The program's lexicon, decoded once on first use; null when the resource
// is missing or not a valid document.
const Lexicon *lexicon();

// The regular expression a pattern stands for (matched case-insensitively).
// Empty for a pattern without tokens.
QString patternExpression(const QString &pattern);

// Scans the whole editor text of a draft. Pure; callable from any thread.
Result scan(const QString &text, const Lexicon &lexicon, const AuthorshipLedger &ledger);

// The hits of each paragraph of one scan, by the paragraph's text, with the
// lexicon and ledger they were found with. A plain value: copied to a
// worker and handed back.
struct ParagraphHits {
    const Lexicon *lexicon = nullptr;
    AuthorshipLedger ledger;
    QHash<QString, QList<Hit>> byText;
};

// Scans as scan() does, taking a paragraph's hits from `known` when it holds
// the paragraph's text for the same lexicon and ledger, so only paragraphs
// whose text is new are looked at. `kept` receives the hits of this text's
// paragraphs, for the next scan.
Result scan(const QString &text, const Lexicon &lexicon, const AuthorshipLedger &ledger, const ParagraphHits &known,
            ParagraphHits &kept);

} // namespace AITells

template <>
struct RawEnum<AITells::Authorship> {
    static constexpr RawCase<AITells::Authorship> cases[] = {
        {AITells::Authorship::scrivet, "scrivet"},
        {AITells::Authorship::writer, "writer"},
    };
};

} // namespace scrivet
