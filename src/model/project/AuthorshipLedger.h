#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <set>

namespace scrivet {

// Splits a text into its sentences in reading order, each in its own wording;
// a blank text gives none. The voice engine provides the one sentence
// splitter of the system; the ledger takes it as an argument.
using SentenceSplitter = std::function<QStringList(const QString &text)>;

// The sentences the mentor wrote into a piece, kept in normalised form so
// that the writer's own text can be told apart from the mentor's.
struct AuthorshipLedger {
    qint64 schemaVersion = 1;
    std::set<QString> sentences;

    // Lower-cased, curly quotes straightened, en and em dashes made "-", the
    // ellipsis character made "...", white space collapsed to single spaces
    // and trimmed.
    static QString normalize(const QString &sentence);

    void recordSentences(const QString &text, const SentenceSplitter &split);
    // Records the sentences of `after` that `before` did not already have.
    void recordNewSentences(const QString &before, const QString &after, const SentenceSplitter &split);
    // The text without its recorded sentences, paragraph by paragraph.
    QString stripLedgerSentences(const QString &text, const SentenceSplitter &split) const;

    // JSON form {"schemaVersion": 1, "sentences": [...]}: compact, "/" escaped.
    QByteArray encode() const;
    // Fails (nullopt) on anything but an object with both keys of their types.
    static std::optional<AuthorshipLedger> decode(const QByteArray &bytes);

    friend bool operator==(const AuthorshipLedger &, const AuthorshipLedger &) = default;
};

} // namespace scrivet
