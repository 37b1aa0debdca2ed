#include "critique/engine/CritiqueReanchor.h"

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
    return {text::splitIntoParagraphs(draftBody), numberedDraft(draftBody).noteParagraphIndex, span};
}

QString normalized(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("\\[\\^[^\\]\\s]+\\]"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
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

bool paragraphMatches(const QString &paragraph, const QString &quote)
{
    if (paragraph.contains(quote))
        return true;
    const QString lenient = normalized(quote);
    return !lenient.isEmpty() && normalized(paragraph).contains(lenient);
}

std::optional<qint64> anchor(std::optional<qint64> current, const std::optional<QString> &quote,
                             const std::optional<QString> &noteKey, const Context &context)
{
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
    if (current && *current >= 0 && *current < count && inSpan(*current, context) &&
        paragraphMatches(context.paragraphs.at(*current), trimmed))
        return current;
    for (qint64 i = 0; i < count; ++i) {
        if (inSpan(i, context) && context.paragraphs.at(i).contains(trimmed))
            return i;
    }
    for (qint64 i = 0; i < count; ++i) {
        if (inSpan(i, context) && paragraphMatches(context.paragraphs.at(i), trimmed))
            return i;
    }
    return current;
}

CritiqueAggregate reanchor(CritiqueAggregate aggregate, const QString &draftBody,
                           std::optional<std::pair<qint64, qint64>> span)
{
    const Context context = Context::of(draftBody, span);
    for (ParsedFinding &finding : aggregate.findings) {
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
