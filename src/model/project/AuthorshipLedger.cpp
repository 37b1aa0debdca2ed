/*
 * Keeps a set of normalized sentences and removes them from a text on request. Recording and
 * stripping both pass sentences through normalize, so differences of case, spacing or typographic
 * punctuation do not prevent a match. The caller supplies the sentence splitter and should use the
 * same one throughout, since sentences cut differently will not match. The ledger is saved as JSON
 * with a schema version.
 */
#include "model/project/AuthorshipLedger.h"

#include "core/Json.h"
#include "core/JsonRead.h"

namespace scrivet {

QString AuthorshipLedger::normalize(const QString &sentence)
{
    QString text = sentence.toLower();
    QString replaced;
    replaced.reserve(text.size());
    for (QChar c : text) {
        // Curly quotes become straight ones, en and em dashes become hyphens, and the ellipsis
        // character becomes three dots, so typed and auto-corrected text compare equal.
        switch (c.unicode()) {
        case 0x2018:
        case 0x2019: replaced.append(u'\''); break;
        case 0x201C:
        case 0x201D: replaced.append(u'"'); break;
        case 0x2013:
        case 0x2014: replaced.append(u'-'); break;
        case 0x2026: replaced.append(QStringLiteral("...")); break;
        default: replaced.append(c);
        }
    }
    QStringList pieces;
    QString piece;
    // Splits at whitespace of any kind, line breaks included, and drops empty pieces, which also
    // trims both ends.
    for (QChar c : std::as_const(replaced)) {
        if (c.isSpace()) {
            if (!piece.isEmpty())
                pieces.append(std::exchange(piece, QString()));
        } else {
            piece.append(c);
        }
    }
    // The last word has no whitespace after it to close it, so it is added here.
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces.join(u' ');
}

void AuthorshipLedger::recordSentences(const QString &text, const SentenceSplitter &split)
{
    for (const QString &sentence : split(text)) {
        QString normalized = normalize(sentence);
        // A sentence of nothing but whitespace normalizes to an empty string and is not recorded.
        if (!normalized.isEmpty())
            sentences.insert(std::move(normalized));
    }
}

void AuthorshipLedger::recordNewSentences(const QString &before, const QString &after, const SentenceSplitter &split)
{
    // Holds the normalized sentences of the old text, so one that was only moved or recapitalized
    // does not count as new. If the text grows from "One. Two." to "Two. One. Three.", only
    // "three." is recorded, given a splitter that cuts after each full stop.
    std::set<QString> earlier;
    for (const QString &sentence : split(before))
        earlier.insert(normalize(sentence));
    for (const QString &sentence : split(after)) {
        QString normalized = normalize(sentence);
        if (!normalized.isEmpty() && !earlier.count(normalized))
            sentences.insert(std::move(normalized));
    }
}

QString AuthorshipLedger::stripLedgerSentences(const QString &text, const SentenceSplitter &split) const
{
    // With nothing recorded the text comes back exactly as it was, without the splitting and
    // rejoining below that can alter its spacing.
    if (sentences.empty())
        return text;
    QStringList kept;
    for (const QString &paragraph : text.split(QStringLiteral("\n\n"))) {
        QStringList keptSentences;
        for (const QString &sentence : split(paragraph)) {
            // Only the lookup uses the normalized form; a sentence that stays keeps its own
            // wording and punctuation.
            if (!sentences.count(normalize(sentence)))
                keptSentences.append(sentence);
        }
        // Remaining sentences are joined by one space, whatever stood between them before.
        const QString joined = keptSentences.join(u' ');
        // A paragraph whose sentences were all removed is dropped, so no extra blank lines are
        // left in its place.
        if (!joined.isEmpty())
            kept.append(joined);
    }
    return kept.join(QStringLiteral("\n\n"));
}

QByteArray AuthorshipLedger::encode() const
{
    Json::Array items;
    for (const QString &sentence : sentences)
        items.emplace_back(sentence);
    Json object = Json::object();
    object.insert(QStringLiteral("schemaVersion"), Json(schemaVersion));
    object.insert(QStringLiteral("sentences"), Json::array(std::move(items)));
    return writeJson(object);
}

std::optional<AuthorshipLedger> AuthorshipLedger::decode(const QByteArray &bytes)
{
    return json::tryDecode<AuthorshipLedger>(bytes, [](const QJsonValue &value) {
        const QJsonObject object = json::asObject(value);
        AuthorshipLedger ledger;
        // The stored version is carried over, so encoding the ledger again writes the same number.
        ledger.schemaVersion = json::requireInteger(object, QStringLiteral("schemaVersion"));
        // Sentences are inserted as stored, without normalizing again, so the saved list must
        // already hold normalized text for lookups to match.
        for (const QString &sentence :
             json::arrayOf<QString>(json::required(object, QStringLiteral("sentences")), json::asString))
            ledger.sentences.insert(sentence);
        return ledger;
    });
}

} // namespace scrivet
