#pragma once

#include <QString>
#include <QStringList>

namespace scrivet {

// The one sentence unit of the program: the same text always splits the same
// way, because split sentences are stored and compared with later splits.
struct SentenceSplit {
    QStringList sentences;
    // The last sentence does not end with a terminator (a fragment still
    // being written). Callers counting finished sentences drop it.
    bool lastIsUnfinished = false;

    friend bool operator==(const SentenceSplit &, const SentenceSplit &) = default;
};

// Unicode sentence boundaries, then rejoining after abbreviations and
// initials, then splitting after "!", "?" or an ellipsis when a capital
// follows. Sentences are trimmed and never empty.
SentenceSplit splitIntoSentences(QStringView text);

// The sentence ends with a full stop after an initial ("J.") or after one of
// the known abbreviations ("Dr.", "e.g.").
bool endsWithAbbreviation(QStringView sentence);

// Splits after "!", "?", "…" or the third dot of "..." (and any closing
// quotes or brackets) when a space and an upper-case letter follow.
QStringList splitInnerSentences(QStringView sentence);

// After trimming spaces and dropping closing quotes and brackets, the text
// ends with ".", "!", "?" or "…".
bool endsWithTerminator(QStringView text);

} // namespace scrivet
