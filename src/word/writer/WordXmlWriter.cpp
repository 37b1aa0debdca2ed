/*
 * Assembles XML by appending to one growing string. Each element method builds its opening through
 * startTag, and text and attribute values pass through one character filter that takes its
 * replacement rules as a callback. Nothing tracks which elements are open, so the caller must pair
 * each open with a close of the same name, in nesting order, before reading the result.
 */
#include "word/writer/WordXmlWriter.h"

namespace scrivet {

namespace {

// Tab, line feed, carriage return, and everything from U+0020 on except
// lone surrogates, U+FFFE and U+FFFF.
template <typename Escape>
QString escaped(QStringView text, Escape escape)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A complete pair is copied whole and the index moves past its second half. A surrogate
        // standing alone falls through to the test below and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append(c);
            out.append(text[++i]);
            continue;
        }
        const char16_t u = c.unicode();
        const bool allowed =
            u == u'\t' || u == u'\n' || u == u'\r' || (u >= 0x20 && !c.isSurrogate() && u != 0xFFFE && u != 0xFFFF);
        if (allowed && !escape(c, out))
            out.append(c);
    }
    return out;
}

bool escapeMarkup(QChar c, QString &out)
{
    switch (c.unicode()) {
    case u'&': out.append(u"&amp;"); return true;
    case u'<': out.append(u"&lt;"); return true;
    case u'>': out.append(u"&gt;"); return true;
    default: return false;
    }
}

} // namespace

WordXmlWriter::WordXmlWriter()
    : m_xml(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"))
{
}

QString WordXmlWriter::escapedAttribute(QStringView value)
{
    return escaped(value, [](QChar c, QString &out) {
        if (escapeMarkup(c, out))
            return true;
        switch (c.unicode()) {
        case u'"': out.append(u"&quot;"); return true;
        case u'\t': out.append(u"&#9;"); return true;
        case u'\n': out.append(u"&#10;"); return true;
        case u'\r': out.append(u"&#13;"); return true;
        default: return false;
        }
    });
}

QString WordXmlWriter::escapedText(QStringView text)
{
    return escaped(text, escapeMarkup);
}

// Leaves the tag unfinished, so that open and empty can each end it in their own way. Element and
// attribute names go out as given; only the values are escaped.
void WordXmlWriter::startTag(QStringView name, const Attributes &attributes)
{
    m_xml.append(u'<');
    m_xml.append(name);
    for (const auto &[attribute, value] : attributes) {
        m_xml.append(u' ');
        m_xml.append(attribute);
        m_xml.append(u"=\"");
        m_xml.append(escapedAttribute(value));
        m_xml.append(u'"');
    }
}

void WordXmlWriter::open(QStringView name, const Attributes &attributes)
{
    startTag(name, attributes);
    m_xml.append(u'>');
}

void WordXmlWriter::close(QStringView name)
{
    m_xml.append(u"</");
    m_xml.append(name);
    m_xml.append(u'>');
}

void WordXmlWriter::empty(QStringView name, const Attributes &attributes)
{
    startTag(name, attributes);
    m_xml.append(u"/>");
}

void WordXmlWriter::text(QStringView text)
{
    m_xml.append(escapedText(text));
}

void WordXmlWriter::runText(QStringView text)
{
    qsizetype start = 0;
    // Writes the stretch from start up to end, and nothing when it is empty. For a, line feed,
    // line feed, b the result is a w:t for a, two w:br and a w:t for b, with no empty w:t between
    // the breaks.
    const auto writePiece = [&](qsizetype end) {
        if (end > start) {
            open(u"w:t", {{QStringLiteral("xml:space"), QStringLiteral("preserve")}});
            this->text(text.sliced(start, end - start));
            close(u"w:t");
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\v' || text[i] == u'\n') {
            writePiece(i);
            empty(u"w:br");
            start = i + 1;
        }
    }
    // The text after the last break has no break of its own to trigger it, so it is written here.
    writePiece(text.size());
}

} // namespace scrivet
