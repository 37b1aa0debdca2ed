#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <utility>

namespace scrivet {

// Builds the text of one package part: the XML declaration, one line feed,
// then elements without white space between them. Every attribute value and
// every text is escaped, and characters XML cannot carry are never written.
class WordXmlWriter {
public:
    using Attributes = QList<std::pair<QString, QString>>;

    WordXmlWriter();

    void open(QStringView name, const Attributes &attributes = {});
    void close(QStringView name);
    void empty(QStringView name, const Attributes &attributes = {});
    // Escaped character data.
    void text(QStringView text);
    // The content of a run for `text`: "w:t" elements that keep their
    // spaces, with a line break ("w:br") for each vertical tab or line feed.
    void runText(QStringView text);

    const QString &result() const { return m_xml; }

    // Escapes "&", "<", ">", the double quote, tab, line feed and carriage
    // return (which a reader would otherwise fold into spaces) and drops what
    // XML cannot carry.
    static QString escapedAttribute(QStringView value);
    // Escapes "&", "<" and ">" and drops what XML cannot carry.
    static QString escapedText(QStringView text);

private:
    void startTag(QStringView name, const Attributes &attributes);

    QString m_xml;
};

} // namespace scrivet
