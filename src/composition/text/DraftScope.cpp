/*
 * Describes the part of a draft that is being worked on, and locates paragraphs inside draft text.
 * Each factory fills the fields its kind needs, and summary() chooses its wording by that kind.
 * paragraphTextRange() works apart from the scope, on plain text and an index.
 */
#include "composition/text/DraftScope.h"

#include "composition/text/ParagraphChunks_p.h"
#include "core/DraftEscapes.h"
#include "core/Text.h"

#include <QRegularExpression>

namespace scrivet {

DraftScope DraftScope::passage(QString text, std::optional<int> paragraph, qsizetype words)
{
    DraftScope scope;
    scope.m_kind = Kind::passage;
    scope.m_text = std::move(text);
    scope.m_paragraph = paragraph;
    scope.m_words = words;
    return scope;
}

DraftScope DraftScope::span(std::optional<QString> title, ParagraphRange paragraphs, qsizetype words)
{
    DraftScope scope;
    scope.m_kind = Kind::span;
    scope.m_title = std::move(title);
    scope.m_paragraphs = paragraphs;
    scope.m_words = words;
    return scope;
}

DraftScope DraftScope::wholePiece(qsizetype words)
{
    DraftScope scope;
    scope.m_kind = Kind::wholePiece;
    scope.m_words = words;
    return scope;
}

namespace {

QString wordsPhrase(qsizetype words, const QLocale &locale)
{
    QLocale grouped = locale;
    // Turns digit grouping on in a copy of the locale, so 1234 reads "1,234" in US English even if
    // the caller's locale leaves separators out.
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(qint64(words)) + (words == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
}

} // namespace

QString DraftScope::summary(const QLocale &locale) const
{
    const QString count = wordsPhrase(m_words, locale);
    switch (m_kind) {
    case Kind::wholePiece: return QStringLiteral("the whole piece (") + count + u')';
    case Kind::span:
        // An empty title is treated like a missing one, and the paragraph range takes its place.
        if (m_title && !m_title->isEmpty())
            return *m_title + QStringLiteral(" (") + paragraphRangeLabel(m_paragraphs) + QStringLiteral(", ") + count +
                u')';
        return paragraphRangeLabel(m_paragraphs) + QStringLiteral(" (") + count + u')';
    case Kind::passage: {
        static const QRegularExpression space(QStringLiteral("\\s+"));
        QString excerpt = m_text;
        // White space is collapsed before measuring, so line breaks don't show or use up the
        // limit. An excerpt of exactly 40 characters stays whole; one of 41 is cut to 40 plus an
        // ellipsis.
        excerpt.replace(space, QStringLiteral(" "));
        if (excerpt.size() > 40)
            excerpt = excerpt.left(40) + QChar(0x2026);
        QString result = QStringLiteral("the highlighted passage");
        if (m_paragraph)
            result += QStringLiteral(" in \u00b6") + QString::number(*m_paragraph);
        return result + QStringLiteral(" (\u201c") + excerpt + QStringLiteral("\u201d, ") + count + u')';
    }
    }
    return {};
}

QString paragraphRangeLabel(ParagraphRange range)
{
    QString label = QStringLiteral("\u00b6") + QString::number(range.first);
    if (range.last != range.first)
        label += QStringLiteral("\u2013\u00b6") + QString::number(range.last);
    return label;
}

// The index counts from 0 and skips blank chunks. A negative index, or one past the last
// paragraph, gives no range.
std::optional<TextRange> paragraphTextRange(int index, const std::optional<QString> &quote, const QString &text)
{
    if (index < 0)
        return std::nullopt;
    const QString needle = quote ? text::trimmed(*quote) : QString();
    std::optional<TextRange> found;
    int counted = 0;
    text::detail::forEachParagraphChunk(text, [&](QStringView chunk, qsizetype position) {
        if (text::isBlank(chunk))
            return true;
        // Returning true moves on to the next chunk. For index 2 the counter reads 0 and 1 on the
        // first two paragraphs, and the third is taken.
        if (counted++ < index)
            return true;
        const auto quoted = draftEscapes::quoteRange(chunk, needle);
        // The quote's offset is relative to its paragraph, so the paragraph's position is added:
        // 120 and 15 give 135. If the quote isn't found, the range covers the whole paragraph.
        found = quoted ? TextRange{position + quoted->first, quoted->second} : TextRange{position, chunk.size()};
        return false;
    });
    return found;
}

} // namespace scrivet
