/*
 * Turns the bytes of a Word part into handler calls and reads values out of the attributes those
 * calls carry. Bytes enter through feed, which has advance deliver events until the reader wants
 * more input. Failure and the end of the document are each latched in a flag, so pieces must be
 * fed in order and finish asked after the last one. The free functions interpret attributes: the
 * lookup by name comes first, and the toggle and symbol readers work on the text it returns.
 */
#include "word/reader/WordXmlParser.h"

#include <QXmlStreamReader>

namespace scrivet {

WordXmlParser::WordXmlParser(WordXmlHandler &handler) : m_handler(handler)
{
    m_reader.setNamespaceProcessing(false);
}

bool WordXmlParser::feed(QByteArrayView piece)
{
    // Once either flag is set the reader is left alone: after a failure each further piece answers
    // false, after the end of the document it is ignored and answers true.
    if (m_failed || m_ended)
        return !m_failed;
    m_reader.addData(piece.toByteArray());
    advance();
    return !m_failed;
}

// Delivers every event the data so far completes.
void WordXmlParser::advance()
{
    for (;;) {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        // Running out of input is reported as an error too, but the reader carries on from the
        // same place after the next addData. It has to be tested before hasError, or a part longer
        // than one piece would fail at its first boundary.
        if (m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return;
        if (m_reader.hasError()) {
            m_failed = true;
            return;
        }
        switch (token) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // Only a declared entity can leave a reference unresolved, and
            // declarations are refused outright.
            m_failed = true;
            return;
        case QXmlStreamReader::StartElement:
            m_handler.startElement(m_reader.qualifiedName(), m_reader.attributes());
            break;
        case QXmlStreamReader::EndElement: m_handler.endElement(m_reader.qualifiedName()); break;
        case QXmlStreamReader::Characters: m_handler.characters(m_reader.text()); break;
        case QXmlStreamReader::EndDocument: m_ended = true; return;
        default: break;
        }
    }
}

bool WordXmlParser::run(const QByteArray &bytes, WordXmlHandler &handler)
{
    // Fed in pieces, so that the parser never holds the whole part decoded.
    constexpr qsizetype piece = 64 * 1024;
    WordXmlParser parser(handler);
    // With no bytes the loop is skipped and finish answers false, because the end of a document
    // was never reached.
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        if (!parser.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at))))
            return false;
    }
    return parser.finish();
}

// An exact "w:" match wins wherever it stands in the list; the first attribute that matches by
// local name alone is only remembered until the loop ends. Asked for "val", the attributes
// w14:val="1" and w:val="0" give "0" in either order.
std::optional<QString> wordAttribute(QStringView name, const QXmlStreamAttributes &attributes)
{
    const QXmlStreamAttribute *byLocalName = nullptr;
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QStringView qualified = attribute.qualifiedName();
        if (qualified.size() == name.size() + 2 && qualified.startsWith(u"w:") && qualified.sliced(2) == name)
            return attribute.value().toString();
        if (!byLocalName && WordXmlParser::localName(qualified) == name)
            byLocalName = &attribute;
    }
    if (byLocalName)
        return byLocalName->value().toString();
    return std::nullopt;
}

bool onOffValue(const QXmlStreamAttributes &attributes)
{
    const auto value = wordAttribute(u"val", attributes);
    if (!value)
        return true;
    const QString lowered = value->toLower();
    return lowered != u"0" && lowered != u"false" && lowered != u"off" && lowered != u"none";
}

std::optional<int> integerValue(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QStringView digits = *text;
    if (digits.startsWith(u'+') || digits.startsWith(u'-'))
        digits = digits.sliced(1);
    // The digits are checked by hand because toInt would also accept surrounding spaces: "+12"
    // gives 12, " 12" and a lone "-" give nothing. toInt still decides the range, so 3000000000
    // gives nothing as well.
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const int value = text->toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

namespace {

// Reads the whole text as hexadecimal in either letter case, without a "0x" prefix: "F0A8" gives
// 0xF0A8. A minus sign is accepted only before zero.
std::optional<quint32> hexValue(QStringView text)
{
    bool negative = false;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + quint64(digit);
        // Testing after each digit keeps the value within 32 bits before the next multiplication,
        // so the 64-bit sum cannot overflow however long the text is.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (negative && value != 0)
        return std::nullopt;
    return quint32(value);
}

// Takes the code with 0xF000 already subtracted. A code outside the table gives nothing, and the
// symbol then stays unresolved.
std::optional<char32_t> wingdingsCharacter(quint32 code)
{
    switch (code) {
    case 0x6F:
    case 0xA8: return U'\u2610';
    case 0xFD: return U'\u2612';
    case 0xFE: return U'\u2611';
    case 0xFC: return U'\u2713';
    case 0xFB: return U'\u2717';
    case 0x9F: return U'\u2022';
    case 0xA7: return U'\u25AA';
    default: return std::nullopt;
    }
}

} // namespace

std::optional<QString> symbolCharacter(const QXmlStreamAttributes &attributes)
{
    const auto text = wordAttribute(u"char", attributes);
    if (!text)
        return std::nullopt;
    const auto code = hexValue(*text);
    if (!code)
        return std::nullopt;
    std::optional<char32_t> character;
    // Codes from F000 to F0FF mean something only together with their font: "F0FE" in Wingdings
    // becomes 0xFE and then U+2611, while in an unrelated font it gives nothing. Other codes are
    // taken as Unicode directly, except surrogates and values above 10FFFF, which are not
    // characters.
    if (*code >= 0xF000 && *code <= 0xF0FF) {
        if (wordAttribute(u"font", attributes).value_or(QString()).toLower().startsWith(u"wingdings"))
            character = wingdingsCharacter(*code - 0xF000);
    } else if (*code <= 0x10FFFF && !(*code >= 0xD800 && *code <= 0xDFFF)) {
        character = char32_t(*code);
    }
    if (!character)
        return std::nullopt;
    return QString::fromUcs4(&*character, 1);
}

} // namespace scrivet
