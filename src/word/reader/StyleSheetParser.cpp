/*
 * Builds a table of styles by id from a stream of element events. One style at a time is filled in
 * as its child elements open, and it enters the table when its own element ends. The stack of open
 * element names tells a style's own properties from equally named elements elsewhere. Inheritance
 * is not resolved here; the "based on" id is just recorded.
 */
#include "word/reader/StyleSheetParser.h"

namespace scrivet {

std::optional<QHash<QString, DocxStyleSheet::Style>> StyleSheetParser::parse(const QByteArray &bytes)
{
    StyleSheetParser parser;
    if (!WordXmlParser::run(bytes, parser))
        return std::nullopt;
    return parser.m_styles;
}

// Whether the open element's parent, grandparent, … are `ancestors` in that
// order.
bool StyleSheetParser::under(std::initializer_list<QStringView> ancestors) const
{
    // The last entry is the open element itself, so the walk starts one below it. For the stack
    // styles, style, rPr, b, the ancestors rPr and style match at indexes 2 and 1; with tblStylePr
    // between them the test fails, which keeps conditional table formatting out of the style.
    qsizetype at = m_stack.size() - 2;
    for (const QStringView ancestor : ancestors) {
        if (at < 0 || m_stack[at] != ancestor)
            return false;
        --at;
    }
    return true;
}

void StyleSheetParser::startElement(QStringView qualifiedName, const QXmlStreamAttributes &attributes)
{
    const QStringView name = WordXmlParser::localName(qualifiedName);
    m_stack.append(name.toString());
    if (name == u"style") {
        m_currentID = wordAttribute(u"styleId", attributes);
        // Clears the previous style's values, so that a property this style does not state stays
        // unset instead of leaking over.
        m_current = {};
        m_current.type = wordAttribute(u"type", attributes).value_or(QString());
    } else if (name == u"name" && under({u"style"})) {
        m_current.name = wordAttribute(u"val", attributes).value_or(QString());
    } else if (name == u"basedOn" && under({u"style"})) {
        m_current.basedOn = wordAttribute(u"val", attributes);
    } else if (name == u"b" && under({u"rPr", u"style"})) {
        m_current.bold = onOffValue(attributes);
    } else if (name == u"i" && under({u"rPr", u"style"})) {
        m_current.italic = onOffValue(attributes);
    } else if (name == u"numId" && under({u"numPr", u"pPr", u"style"})) {
        m_current.numID = wordAttribute(u"val", attributes);
    } else if (name == u"ilvl" && under({u"numPr", u"pPr", u"style"})) {
        m_current.numLevel = integerValue(wordAttribute(u"val", attributes));
    }
}

void StyleSheetParser::endElement(QStringView qualifiedName)
{
    // A style without an id is dropped, and a repeated id replaces the earlier style.
    if (WordXmlParser::localName(qualifiedName) == u"style" && m_currentID) {
        m_styles.insert(*m_currentID, m_current);
        m_currentID.reset();
    }
    if (!m_stack.isEmpty())
        m_stack.removeLast();
}

} // namespace scrivet
