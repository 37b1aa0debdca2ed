/*
 * Checks the items of a reading against the draft and rewrites a paragraph index when the quote or
 * footnote is found elsewhere. reanchor builds one Context for the body, and anchor tries the
 * footnote first, then the quote at the current paragraph, then the other paragraphs. If nothing
 * matches, the index that came in is returned, even when it lies outside the span.
 */
#include "critique/engine/CritiqueReanchor.h"

#include "core/DraftEscapes.h"
#include "core/Text.h"
#include "critique/engine/NumberedDraft.h"

#include <QRegularExpression>

namespace scrivet::CritiqueReanchor {

namespace {

bool inSpan(qint64 index, const Context &context)
{
    return !context.span || (index >= context.span->first && index <= context.span->second);
}

} // namespace

Context Context::of(const QString &draftBody, std::optional<std::pair<qint64, qint64>> span)
{
    Context context;
    context.paragraphs = text::splitIntoParagraphs(draftBody);
    context.noteParagraphIndex = numberedDraft(draftBody).noteParagraphIndex;
    context.span = span;
    return context;
}

const QString &Context::normalizedParagraph(qint64 index) const
{
    // Only the number of paragraphs is compared, so their text must not be edited in place after
    // the first call. The index must be in range, and the cache is filled without a lock, so one
    // Context belongs to one thread at a time.
    if (m_normalized.size() != size_t(paragraphs.size()))
        m_normalized.assign(paragraphs.size(), std::nullopt);
    std::optional<QString> &cached = m_normalized[size_t(index)];
    if (!cached)
        cached = normalized(draftEscapes::unescaped(paragraphs.at(index)));
    return *cached;
}

QString normalized(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("\\[\\^[^\\]\\s]+\\]"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // For example, “Works”[^3] — *mostly*… becomes "works" - mostly... with plain quotes, one
    // hyphen and three full stops.
    QString result = text.toLower();
    result.replace(QChar(0x2018), u'\'')
        .replace(QChar(0x2019), u'\'')
        .replace(QChar(0x201c), u'"')
        .replace(QChar(0x201d), u'"')
        .replace(QChar(0x2013), u'-')
        .replace(QChar(0x2014), u'-')
        .remove(u'*')
        .replace(QChar(0x2026), QStringLiteral("..."));
    result.remove(marker);
    return result.split(space, Qt::SkipEmptyParts).join(u' ');
}

std::optional<qint64> anchor(std::optional<qint64> current, const std::optional<QString> &quote,
                             const std::optional<QString> &noteKey, const Context &context)
{
    // A known footnote inside the span beats the quote. An unknown one, or one defined outside the
    // span, falls through to the quote.
    if (noteKey) {
        const auto note = context.noteParagraphIndex.constFind(*noteKey);
        if (note != context.noteParagraphIndex.constEnd() && inSpan(*note, context))
            return *note;
    }
    if (!quote)
        return current;
    const QString trimmed = text::trimmed(*quote);
    if (trimmed.isEmpty())
        return current;
    const qint64 count = context.paragraphs.size();
    // A quote made only of asterisks or note markers normalises to nothing. Every paragraph
    // contains the empty string, so matches must rule that case out.
    const QString lenient = normalized(trimmed);
    const auto quoted = [&](qint64 i) {
        return draftEscapes::quoteRange(context.paragraphs.at(i), trimmed).has_value();
    };
    const auto matches = [&](qint64 i) {
        return quoted(i) || (!lenient.isEmpty() && context.normalizedParagraph(i).contains(lenient));
    };
    // The current paragraph is tried first, so a phrase found in paragraphs 2 and 7 stays at 7
    // when the reading said 7.
    if (current && *current >= 0 && *current < count && inSpan(*current, context) && matches(*current))
        return current;
    // A full exact pass runs before the lenient one: an exact match in paragraph 4 beats a merely
    // lenient match in paragraph 1.
    for (qint64 i = 0; i < count; ++i) {
        if (inSpan(i, context) && quoted(i))
            return i;
    }
    for (qint64 i = 0; i < count; ++i) {
        if (inSpan(i, context) && matches(i))
            return i;
    }
    return current;
}

CritiqueAggregate reanchor(CritiqueAggregate aggregate, const QString &draftBody,
                           std::optional<std::pair<qint64, qint64>> span)
{
    const Context context = Context::of(draftBody, span);
    for (ParsedFinding &finding : aggregate.findings) {
        // The note index is keyed by text, so the number is written out; mechanics items already
        // carry a text key.
        const std::optional<QString> key =
            finding.noteAnchor ? std::optional(QString::number(*finding.noteAnchor)) : std::nullopt;
        finding.paragraphAnchor = anchor(finding.paragraphAnchor, finding.quotedSubstring, key, context);
    }
    for (ParsedConfirmation &confirmation : aggregate.confirmations)
        confirmation.paragraphAnchor =
            anchor(confirmation.paragraphAnchor, confirmation.quotedSubstring, std::nullopt, context);
    for (CritiqueMechanicsItem &item : aggregate.mechanics)
        item.paragraph = anchor(item.paragraph, item.quote, item.note, context);
    return aggregate;
}

} // namespace scrivet::CritiqueReanchor
