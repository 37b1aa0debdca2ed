#pragma once

#include <QByteArray>
#include <QStringView>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <optional>

namespace scrivet {

// Receives the events of one part: start and end of elements by their
// qualified names as written ("w:p"), and character data, possibly in
// several pieces for one text.
class WordXmlHandler {
public:
    virtual ~WordXmlHandler() = default;
    virtual void startElement(QStringView qualifiedName, const QXmlStreamAttributes &attributes) = 0;
    virtual void endElement(QStringView qualifiedName) = 0;
    virtual void characters(QStringView text) = 0;
};

// The event-driven parser every Word part is read with: namespace
// processing off, so names arrive with their prefixes and are compared by
// local name. The encoding comes from the byte order mark or the XML
// declaration (UTF-8 or UTF-16). A part that declares a document type is
// refused before its root element, so no entity is ever declared or
// expanded and no external resource is ever fetched.
class WordXmlParser {
public:
    explicit WordXmlParser(WordXmlHandler &handler);

    // Parses a further piece of the part, delivering the events it
    // completes; false once the part is known to be malformed.
    bool feed(QByteArrayView piece);
    // After the last piece: whether the part was whole and well-formed.
    bool finish() const { return !m_failed && m_ended; }

    // The whole part at once; false when it is not well-formed or declares
    // a document type.
    static bool run(const QByteArray &bytes, WordXmlHandler &handler);

    // "w:p" is "p": the part after the last ":".
    static QStringView localName(QStringView qualifiedName)
    {
        const qsizetype colon = qualifiedName.lastIndexOf(u':');
        return colon < 0 ? qualifiedName : qualifiedName.sliced(colon + 1);
    }

private:
    void advance();

    QXmlStreamReader m_reader;
    WordXmlHandler &m_handler;
    bool m_failed = false;
    bool m_ended = false;
};

// The attribute "w:" + name, else any attribute of that local name.
std::optional<QString> wordAttribute(QStringView name, const QXmlStreamAttributes &attributes);
// The on/off value of a toggle property: absent "val" is on; "0", "false",
// "off" and "none" in any case are off; anything else is on.
bool onOffValue(const QXmlStreamAttributes &attributes);
// A whole decimal number with an optional sign; anything else is nothing.
std::optional<int> integerValue(const std::optional<QString> &text);
// The character a "w:sym" element stands for, when it resolves.
std::optional<QString> symbolCharacter(const QXmlStreamAttributes &attributes);

} // namespace scrivet
