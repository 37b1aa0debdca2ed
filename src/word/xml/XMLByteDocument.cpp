/*
 * Scans a byte array once for tags and records where each element starts and ends, along with its
 * parent and children. The constructor runs the scan: openStartTag adds an element, and an end tag
 * met in the main loop completes the innermost open one. Elements are addressed by their index in
 * m_elements, which follows the order of their start tags, so a parent's index is lower than its
 * children's. Attributes are not stored; each lookup reads them again from the bytes of the start
 * tag.
 */
#include "word/xml/XMLByteDocument.h"

#include <cstring>

namespace scrivet {

namespace {

bool isSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// The slash is included so that "<a/>" yields the name "a" and leaves the slash for the
// self-closing test in openStartTag.
bool endsTagName(char c)
{
    return isSpace(c) || c == '/' || c == '>';
}

bool endsAttributeName(char c)
{
    return isSpace(c) || c == '/' || c == '=';
}

// Takes the reference without "&" and ";" but with its "#", and gathers the digits from left to
// right: "#x41" gives 4 * 16 + 1 = 65, the letter A, and so does "#65". An empty digit list or a
// foreign character gives no result.
std::optional<char32_t> characterReference(QStringView name)
{
    int base = 10;
    QStringView digits = name.mid(1);
    if (digits.startsWith(u'x') || digits.startsWith(u'X')) {
        base = 16;
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : digits) {
        const int digit = base == 16 && c.isLetter() && c.toLower() >= u'a' && c.toLower() <= u'f'
            ? c.toLower().unicode() - 'a' + 10
            : (c >= u'0' && c <= u'9' ? c.unicode() - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        // Checked after each digit, so the next multiplication starts from at most 32 bits and
        // cannot wrap the 64-bit value, however many digits follow.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    // Surrogate halves and values past the last Unicode code point are not characters, so the
    // reference counts as unknown.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return char32_t(value);
}

std::optional<QString> namedReference(QStringView name)
{
    if (name == u"amp")
        return QStringLiteral("&");
    if (name == u"lt")
        return QStringLiteral("<");
    if (name == u"gt")
        return QStringLiteral(">");
    if (name == u"quot")
        return QStringLiteral("\"");
    if (name == u"apos")
        return QStringLiteral("'");
    if (name.startsWith(u'#')) {
        // A code point above U+FFFF becomes two UTF-16 units, which is why the result is a string
        // and not a single QChar.
        if (const auto code = characterReference(name))
            return QString::fromUcs4(&*code, 1);
    }
    return std::nullopt;
}

} // namespace

QString XMLByteDocument::ParseError::detail() const
{
    return QStringLiteral("malformed XML at byte %1").arg(m_offset);
}

XMLByteDocument::XMLByteDocument(QByteArray bytes) : m_bytes(std::move(bytes))
{
    parse();
}

// Returns the offset just after the terminator. When there is none, the error carries the place
// where the search began, not the end of the bytes.
qsizetype XMLByteDocument::skipPast(qsizetype from, const char *terminator) const
{
    const qsizetype found = m_bytes.indexOf(terminator, from);
    if (found < 0)
        throw ParseError{from};
    return found + qsizetype(std::strlen(terminator));
}

void XMLByteDocument::parse()
{
    const auto startsAt = [this](qsizetype at, const char *marker) {
        return QByteArrayView(m_bytes).sliced(at).startsWith(QByteArrayView(marker));
    };
    // Indices of the elements still open, innermost last. They are indices and not pointers
    // because m_elements may move its contents as it grows.
    std::vector<qsizetype> stack;
    qsizetype p = 0;
    while ((p = m_bytes.indexOf('<', p)) >= 0) {
        // The order of these tests matters: comments and CDATA sections also begin with "<!" and
        // must be recognised before the general refusal. Skipping each as a whole keeps a "<"
        // inside it from being read as a tag.
        if (startsAt(p, "<?")) {
            p = skipPast(p + 2, "?>");
        } else if (startsAt(p, "<!--")) {
            // The search starts after the opening dashes, so the dashes in "<!-->" cannot serve as
            // the closing ones too.
            p = skipPast(p + 4, "-->");
        } else if (startsAt(p, "<![CDATA[")) {
            p = skipPast(p + 9, "]]>");
        } else if (startsAt(p, "<!")) {
            // A document type or any other declaration could declare
            // entities; such a part is refused outright.
            throw ParseError{p};
        } else if (startsAt(p, "</")) {
            // The name in the end tag is not compared with the start tag's; nesting alone decides
            // which element closes. An end tag with nothing open is malformed.
            const qsizetype after = skipPast(p + 2, ">");
            if (stack.empty())
                throw ParseError{p};
            Element &closed = m_elements[std::size_t(stack.back())];
            closed.contentEnd = p;
            closed.end = after;
            stack.pop_back();
            p = after;
        } else {
            p = openStartTag(p, stack);
        }
    }
    // Elements left open at the end, or no element at all, make the part malformed at its last
    // offset.
    if (!stack.empty() || !m_root)
        throw ParseError{m_bytes.size()};
}

// Reads one start tag, links the new element to the innermost open one and returns the offset
// after its ">". The tag must have a name and must close before the bytes end, or the error points
// at its "<".
qsizetype XMLByteDocument::openStartTag(qsizetype at, std::vector<qsizetype> &stack)
{
    const qsizetype length = m_bytes.size();
    qsizetype nameEnd = at + 1;
    while (nameEnd < length && !endsTagName(m_bytes.at(nameEnd)))
        ++nameEnd;
    if (nameEnd >= length || nameEnd == at + 1)
        throw ParseError{at};
    // A ">" inside a quoted value does not end the tag. In <w:p a="x>y"> the one at byte 9 is
    // passed over and the tag closes at byte 12.
    char quote = 0;
    qsizetype close = nameEnd;
    for (; close < length; ++close) {
        const char c = m_bytes.at(close);
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
    }
    if (close >= length)
        throw ParseError{at};

    const qsizetype index = qsizetype(m_elements.size());
    Element element;
    element.name = QString::fromUtf8(m_bytes.constData() + at + 1, nameEnd - at - 1);
    element.start = at;
    // All three ends start out equal, which is already right for a self-closing element. For one
    // with content, parse moves contentEnd and end when it meets the end tag.
    element.startTagEnd = element.contentEnd = element.end = close + 1;
    if (!stack.empty()) {
        element.parent = stack.back();
        m_elements[std::size_t(stack.back())].children.append(index);
    } else if (!m_root) {
        m_root = index;
    }
    m_elements.push_back(std::move(element));
    // A self-closing element is never pushed, since no end tag will come to pop it.
    if (m_bytes.at(close - 1) != '/')
        stack.push_back(index);
    return close + 1;
}

// Reads the attributes in written order, with entities in the values decoded. A repeated name
// keeps its first position but takes the last value.
std::vector<std::pair<QString, QString>> XMLByteDocument::attributeList(qsizetype index) const
{
    const Element &element = m_elements.at(std::size_t(index));
    const qsizetype limit = element.startTagEnd - 1;
    qsizetype i = element.start + 1;
    while (i < limit && !endsTagName(m_bytes.at(i)))
        ++i;
    const auto skipSpaces = [&](qsizetype from) {
        while (from < limit && isSpace(m_bytes.at(from)))
            ++from;
        return from;
    };

    std::vector<std::pair<QString, QString>> found;
    while (i < limit) {
        i = skipSpaces(i);
        if (i >= limit)
            break;
        const qsizetype nameStart = i;
        while (i < limit && !endsAttributeName(m_bytes.at(i)))
            ++i;
        const QString name = QString::fromUtf8(m_bytes.constData() + nameStart, i - nameStart);
        qsizetype j = skipSpaces(i);
        if (j >= limit || m_bytes.at(j) != '=') {
            // No "=" follows, so this was a name without a value or the slash of a self-closing
            // tag. Moving past one character guarantees progress even when the name was empty.
            i += 1;
            continue;
        }
        j = skipSpaces(j + 1);
        if (j >= limit || (m_bytes.at(j) != '"' && m_bytes.at(j) != '\''))
            break;
        const char quote = m_bytes.at(j);
        const qsizetype closing = QByteArrayView(m_bytes).sliced(j + 1, limit - j - 1).indexOf(quote);
        const qsizetype valueEnd = closing < 0 ? limit : j + 1 + closing;
        if (!name.isEmpty()) {
            QString value = decodeEntities(QString::fromUtf8(m_bytes.constData() + j + 1, valueEnd - j - 1));
            const auto same = std::find_if(found.begin(), found.end(), [&](const auto &a) { return a.first == name; });
            if (same != found.end())
                same->second = std::move(value);
            else
                found.emplace_back(name, std::move(value));
        }
        i = valueEnd + 1;
    }
    return found;
}

QHash<QString, QString> XMLByteDocument::attributes(qsizetype element) const
{
    QHash<QString, QString> table;
    for (auto &[name, value] : attributeList(element))
        table.insert(name, value);
    return table;
}

// An attribute written with the "w:" prefix wins over others with the same local name, wherever it
// stands: with r:val="1" w:val="2", asking for "val" gives "2". Failing that, the first match in
// written order is taken.
std::optional<QString> XMLByteDocument::attributeValue(QStringView localName, qsizetype element) const
{
    const auto list = attributeList(element);
    const QString wordName = QStringLiteral("w:") + localName.toString();
    for (const auto &[name, value] : list) {
        if (name == wordName)
            return value;
    }
    for (const auto &[name, value] : list) {
        if (XMLByteDocument::localName(name) == localName)
            return value;
    }
    return std::nullopt;
}

QStringView XMLByteDocument::localName(QStringView qualifiedName)
{
    // Without a colon lastIndexOf gives -1, so the view starts at 0 and covers the whole name. The
    // result points into the caller's string and must not outlive it.
    return qualifiedName.mid(qualifiedName.lastIndexOf(u':') + 1);
}

std::optional<qsizetype> XMLByteDocument::firstChild(qsizetype element, QStringView name) const
{
    for (const qsizetype child : m_elements.at(std::size_t(element)).children) {
        if (localName(m_elements.at(std::size_t(child)).name) == name)
            return child;
    }
    return std::nullopt;
}

QList<qsizetype> XMLByteDocument::childElements(qsizetype element, std::optional<QStringView> name) const
{
    const auto &children = m_elements.at(std::size_t(element)).children;
    if (!name)
        return children;
    QList<qsizetype> matching;
    for (const qsizetype child : children) {
        if (localName(m_elements.at(std::size_t(child)).name) == *name)
            matching.append(child);
    }
    return matching;
}

QList<qsizetype> XMLByteDocument::descendants(qsizetype element) const
{
    return descendantsSkipping(element, {});
}

// Walks in document order with its own stack, without recursion. The starting element is neither
// listed nor tested against the skipped names, while a skipped element takes its whole subtree
// with it.
QList<qsizetype> XMLByteDocument::descendantsSkipping(qsizetype element, const QSet<QString> &skipped) const
{
    QList<qsizetype> walk;
    std::vector<qsizetype> pending;
    const auto pushChildren = [&](qsizetype parent) {
        const auto &children = m_elements.at(std::size_t(parent)).children;
        // Pushed in reverse so the first child is popped first: for a child b holding c, followed
        // by a child d, the walk is b, c, d.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    };
    pushChildren(element);
    while (!pending.empty()) {
        const qsizetype next = pending.back();
        pending.pop_back();
        if (!skipped.isEmpty() && skipped.contains(localName(m_elements.at(std::size_t(next)).name).toString()))
            continue;
        walk.append(next);
        pushChildren(next);
    }
    return walk;
}

QList<qsizetype> XMLByteDocument::contentDescendants(qsizetype element) const
{
    static const QSet<QString> outsideContent{QStringLiteral("pPr"), QStringLiteral("rPr"), QStringLiteral("del"),
                                              QStringLiteral("moveFrom")};
    return descendantsSkipping(element, outsideContent);
}

// Makes a single pass and never rescans its output, so "&amp;lt;" becomes "&lt;" and not "<". An
// "&" that begins no known reference stays as plain text.
QString XMLByteDocument::decodeEntities(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != u'&') {
            out.append(c);
            ++i;
            continue;
        }
        // A reference longer than "&" + nine characters + ";" is not one.
        const qsizetype semicolon = QStringView(text).mid(i + 1, 10).indexOf(u';');
        const auto replacement = semicolon < 0 ? std::nullopt : namedReference(QStringView(text).mid(i + 1, semicolon));
        if (replacement) {
            out.append(*replacement);
            // Skips the "&", the name and the ";": for "&lt;" the semicolon index is 2, so i moves
            // by 4.
            i += semicolon + 2;
        } else {
            out.append(c);
            ++i;
        }
    }
    return out;
}

QString XMLByteDocument::escapeText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid surrogate pair must be copied before the next test, which drops any surrogate
        // that reaches it.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(++i));
            continue;
        }
        const char16_t u = c.unicode();
        if (c.isSurrogate() || (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            continue;
        switch (u) {
        case u'&': out.append(u"&amp;"); break;
        case u'<': out.append(u"&lt;"); break;
        case u'>': out.append(u"&gt;"); break;
        case u'"': out.append(u"&quot;"); break;
        default: out.append(c);
        }
    }
    return out;
}

} // namespace scrivet
