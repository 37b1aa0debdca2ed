/*
 * Fills two lookup tables from the numbering part in one streaming pass. An id or level is
 * remembered while its element is open and cleared at its end, so a value found inside is filed
 * under the right key. If abstract numbering 3 has bullets at level 0 and instance 7 points to it,
 * instances maps "7" to "3" and formats maps "3" and 0 to "bullet".
 */
#include "word/reader/NumberingParser.h"

namespace scrivet {

std::optional<Numbering> NumberingParser::parse(const QByteArray &bytes)
{
    NumberingParser parser;
    if (!WordXmlParser::run(bytes, parser))
        return std::nullopt;
    return parser.m_numbering;
}

void NumberingParser::startElement(QStringView qualifiedName, const QXmlStreamAttributes &attributes)
{
    const QStringView name = WordXmlParser::localName(qualifiedName);
    m_stack.append(name.toString());
    if (name == u"abstractNum") {
        m_abstractID = wordAttribute(u"abstractNumId", attributes);
    } else if (name == u"lvl" && parent() == u"abstractNum") {
        // The parent test passes over a level inside an instance's override; m_level then stays
        // unset and the override's format is not stored.
        m_level = integerValue(wordAttribute(u"ilvl", attributes));
    } else if (name == u"numFmt" && parent() == u"lvl") {
        const auto format = wordAttribute(u"val", attributes);
        if (m_abstractID && m_level && format)
            m_numbering.formats[*m_abstractID].insert(*m_level, *format);
    } else if (name == u"num") {
        m_numID = wordAttribute(u"numId", attributes);
    } else if (name == u"abstractNumId" && parent() == u"num") {
        const auto abstractID = wordAttribute(u"val", attributes);
        if (m_numID && abstractID)
            m_numbering.instances.insert(*m_numID, *abstractID);
    }
}

void NumberingParser::endElement(QStringView qualifiedName)
{
    const QStringView name = WordXmlParser::localName(qualifiedName);
    if (name == u"abstractNum")
        m_abstractID.reset();
    else if (name == u"lvl")
        m_level.reset();
    else if (name == u"num")
        m_numID.reset();
    if (!m_stack.isEmpty())
        m_stack.removeLast();
}

} // namespace scrivet
