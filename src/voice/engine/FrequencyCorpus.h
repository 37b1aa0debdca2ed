#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <string_view>
#include <vector>

namespace scrivet {

// An English word-frequency list: each word (lower case) to its 1-based rank,
// the most frequent word being 1. The words stay in one block of UTF-8 lines
// (the compiled-in list's own bytes, where they need no mending), beside a
// table of where each begins: the shipped list takes about a megabyte and a
// half, not a string for each of its words.
class FrequencyCorpus {
public:
    // Why the list could not be loaded.
    class CorpusError {
    public:
        enum class Kind { resourceMissing, unreadable };

        // `reason` says why the list could not be read, for the log.
        CorpusError(Kind kind, QString reason = {}) : m_kind(kind), m_reason(std::move(reason)) { }

        Kind kind() const { return m_kind; }
        QString description() const;
        QString detail() const;
        bool operator==(const CorpusError &) const = default;

    private:
        Kind m_kind;
        QString m_reason;
    };

    // The number of words, V.
    qint64 size() const { return m_size; }

    // The rank of `word` (lower case); `missing` when the list lacks it.
    qint64 rank(QStringView word, qint64 missing = 0) const;
    bool contains(QStringView word) const { return rank(word) != 0; }

    // Reads "word-frequency-en.txt" from the given resource folder (the
    // compiled-in resources by default). Throws CorpusError.
    static FrequencyCorpus load(const QString &resourceFolder = QStringLiteral(":"));

    // One word per line, most frequent first. Lines are trimmed of spaces and
    // tabs and lower-cased; blank lines take no rank; a repeated word keeps
    // its first rank while its later lines still use up rank numbers.
    static FrequencyCorpus fromLines(const QStringList &lines);

private:
    // The list over `words`: lines already trimmed and lower-cased, in rank
    // order, blank ones taking no rank.
    static FrequencyCorpus indexed(QByteArray words);
    // The word whose line starts at `start`.
    std::string_view wordAt(quint32 start) const;
    // The slot of `word`: the one holding its rank, or the empty one where
    // it would go.
    size_t slotOf(std::string_view word) const;

    QByteArray m_words;
    // Where each rank's line starts in m_words.
    std::vector<quint32> m_starts;
    // An open-addressed table over the words, a power of two in size: each
    // slot empty (0) or the first rank of a word.
    std::vector<quint32> m_slots;
    qint64 m_size = 0;
};

} // namespace scrivet
