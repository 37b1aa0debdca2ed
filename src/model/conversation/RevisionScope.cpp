/*
 * Turns a revision scope into its stored text and reads it back. fromStoredText handles the
 * "after:" form itself and hands other text to fromParagraphsAttribute, so stored ranges and tag
 * attributes share one reader, with parseDecimalInteger deciding what counts as a number. A range
 * with 1 <= first <= last survives the round trip as an equal scope.
 */
#include "model/conversation/RevisionScope.h"

#include "core/Text.h"

#include <QList>

namespace scrivet {

namespace {

const QString afterPrefix = QStringLiteral("after:");

} // namespace

std::optional<qint64> parseDecimalInteger(QStringView text)
{
    qsizetype i = 0;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-'))
        ++i;
    // Empty text and a lone sign both stop here, since no digit is left to read.
    if (i == text.size())
        return std::nullopt;
    // Digits are checked before the conversion because toLongLong would accept surrounding white
    // space. After this loop a conversion fails just on overflow, as with 9223372036854775808.
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text.at(j) < u'0' || text.at(j) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QString RevisionScope::storedText() const
{
    if (m_kind == Kind::insertAfter)
        return afterPrefix + QString::number(m_first);
    if (m_first == m_last)
        return QString::number(m_first);
    return QString::number(m_first) + u'-' + QString::number(m_last);
}

std::optional<RevisionScope> RevisionScope::fromStoredText(QStringView text)
{
    if (text.startsWith(afterPrefix)) {
        if (auto paragraph = parseDecimalInteger(text.mid(afterPrefix.size())))
            return insertAfter(*paragraph);
        return std::nullopt;
    }
    return fromParagraphsAttribute(text);
}

std::optional<RevisionScope> RevisionScope::fromParagraphsAttribute(QStringView value)
{
    QString numbers = value.toString();
    numbers.remove(u'¶');
    numbers.replace(u'–', u'-');
    QList<QStringView> pieces;
    // The pieces are views into `numbers`, which must outlive them. "¶2 – 4" becomes "2 - 4" and
    // then "2" and "4".
    for (QStringView piece : QStringView(numbers).split(u'-', Qt::SkipEmptyParts))
        pieces.append(text::trimmedOfSpacesAndTabs(piece));
    if (pieces.size() == 1) {
        const auto n = parseDecimalInteger(pieces.at(0));
        if (n && *n >= 1)
            return replace(*n, *n);
    } else if (pieces.size() == 2) {
        const auto a = parseDecimalInteger(pieces.at(0));
        const auto b = parseDecimalInteger(pieces.at(1));
        // "4-2" gives no value, while "3-3" gives the same scope as "3".
        if (a && b && *a >= 1 && *b >= *a)
            return replace(*a, *b);
    }
    return std::nullopt;
}

} // namespace scrivet
