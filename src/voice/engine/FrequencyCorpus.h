#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace scrivet {

// An English word-frequency list: each word (lower case) to its 1-based rank,
// the most frequent word being 1.
struct FrequencyCorpus {
    QHash<QString, qint64> ranks;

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
    qint64 size() const { return ranks.size(); }

    // Reads "word-frequency-en.txt" from the given resource folder (the
    // compiled-in resources by default). Throws CorpusError.
    static FrequencyCorpus load(const QString &resourceFolder = QStringLiteral(":"));

    // One word per line, most frequent first. Lines are trimmed of spaces and
    // tabs and lower-cased; blank lines take no rank; a repeated word keeps
    // its first rank while its later lines still use up rank numbers.
    static FrequencyCorpus fromLines(const QStringList &lines);

    friend bool operator==(const FrequencyCorpus &, const FrequencyCorpus &) = default;
};

} // namespace scrivet
