/*
 * Scans loosely tagged text in one forward pass and collects the elements of a single name. For
 * each opening tag, tagEnd finds its last character, parseAttributes reads what lies between, and
 * the text up to the next closing tag becomes the inner text. Entities are decoded only after the
 * markup has been cut, so an escaped bracket can't be taken for a tag.
 */
#include "brief/engine/XMLishScanner.h"

#include "core/ReplyEntities.h"

#include <QRegularExpression>

namespace scrivet {

QList<XMLishScanner::Element> XMLishScanner::elements(QStringView tag, QStringView text)
{
    const QString opening = u'<' + tag.toString();
    const QString closing = QStringLiteral("</") + tag.toString() + u'>';
    QList<Element> found;
    qsizetype position = 0;
    while (true) {
        const qsizetype start = text.indexOf(opening, position);
        if (start < 0)
            break;
        const qsizetype afterName = start + opening.size();
        if (afterName >= text.size())
            break;
        const QChar next = text.at(afterName);
        // Rejects longer names that share the prefix: a search for "link" passes over an element
        // called "links".
        if (next != u'>' && next != u'/' && !next.isSpace()) {
            position = afterName;
            continue;
        }
        const std::optional<qsizetype> end = tagEnd(text, afterName);
        if (!end)
            break;
        const QStringView tagText = text.mid(afterName, *end - afterName);
        Element element{parseAttributes(tagText), {}};
        position = *end + 1;
        // The slash is still in tagText because tagEnd stops at the bracket after it. Such an
        // element keeps an empty inner text, and no closing tag is searched for.
        if (tagText.endsWith(u'/')) {
            found.append(std::move(element));
            continue;
        }
        const qsizetype close = text.indexOf(closing, position);
        if (close < 0)
            break;
        element.inner = decodeEntities(text.mid(position, close - position).toString());
        found.append(std::move(element));
        position = close + closing.size();
    }
    return found;
}

QHash<QString, QString> XMLishScanner::parseAttributes(QStringView tagText)
{
    static const QRegularExpression pattern(QStringLiteral(R"re(([A-Za-z_][\w\-]*)\s*=\s*(?:"([^"]*)"|'([^']*)'))re"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QHash<QString, QString> attributes;
    if (!pattern.isValid())
        return attributes;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(tagText.toString());
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        QString value;
        // A group that took no part in the match starts at -1, which tells the two quote styles
        // apart even when the value is empty.
        if (match.capturedStart(2) >= 0)
            value = match.captured(2);
        else if (match.capturedStart(3) >= 0)
            value = match.captured(3);
        attributes.insert(match.captured(1).toLower(), decodeEntities(value));
    }
    return attributes;
}

QString XMLishScanner::decodeEntities(QString text)
{
    return text::decodedEntities(text);
}

std::optional<qsizetype> XMLishScanner::tagEnd(QStringView text, qsizetype from)
{
    // Null means outside quotes. While a quote is open, a bracket or the other quote mark is plain
    // text, so an apostrophe inside double quotes doesn't start a new value.
    QChar quote;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i;
        }
    }
    return std::nullopt;
}

QString XMLishScanner::escapeText(QStringView text)
{
    QString escaped;
    escaped.reserve(text.size());
    // Each source character is looked at once, so the ampersands written here are not escaped
    // again.
    for (QChar c : text) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace scrivet
