/*
 * Splits a readiness text at its first colon into verdict and note, then looks the normalised
 * verdict up among the raw enum strings. "Not yet: the claim arrives late." gives notYet with the
 * note "the claim arrives late."
 */
#include "model/critique/CritiqueReadiness.h"

#include "core/Text.h"

namespace scrivet {

namespace {

bool isInlineSpace(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimmedInline(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isInlineSpace(text.at(start)))
        ++start;
    while (end > start && isInlineSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

std::optional<ParsedReadiness> parseCritiqueReadiness(QStringView body)
{
    const QString text = text::trimmed(body);
    const qsizetype colon = text.indexOf(u':');
    QString verdict = colon < 0 ? text : text.left(colon);
    std::optional<QString> note;
    if (colon >= 0) {
        // Later colons stay in the note. A colon with nothing but white space after it leaves the
        // note absent.
        const QString rest = text::trimmed(QStringView(text).mid(colon + 1));
        if (!rest.isEmpty())
            note = rest;
    }
    // Trimming comes first, or "Ready :" would turn into "ready_" and match nothing. Spaces are
    // replaced one for one.
    verdict = trimmedInline(verdict.toLower()).replace(u' ', u'_');
    if (auto readiness = enumFromRaw<CritiqueReadiness>(verdict))
        return ParsedReadiness{*readiness, note};
    return std::nullopt;
}

} // namespace scrivet
