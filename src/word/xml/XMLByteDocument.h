#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace scrivet {

// The elements of an XML part located by byte offsets in its untouched
// bytes: a lenient, non-validating scan that lets an edit replace exactly
// the bytes of the elements it changes and nothing else. A part carrying a
// document type declaration is refused, so no entity is ever declared,
// let alone expanded.
class XMLByteDocument {
public:
    struct Element {
        QString name; // qualified, as written ("w:p")
        qsizetype start = 0; // the "<" of the start tag
        qsizetype startTagEnd = 0; // just after the start tag's ">"
        qsizetype contentEnd = 0; // the "</" of the end tag
        qsizetype end = 0; // just after the end tag's ">"
        QList<qsizetype> children;
        std::optional<qsizetype> parent;
    };

    // The part is malformed at a byte offset. It has no sentence of its
    // own: each caller says what could not be read in its own words.
    class ParseError {
    public:
        enum class Kind { malformed };

        explicit ParseError(qsizetype offset) : m_offset(offset) { }

        Kind kind() const { return Kind::malformed; }
        qsizetype offset() const { return m_offset; }
        // For the log.
        QString detail() const;
        bool operator==(const ParseError &) const = default;

    private:
        qsizetype m_offset = 0;
    };

    // Throws ParseError.
    explicit XMLByteDocument(QByteArray bytes);

    const QByteArray &bytes() const { return m_bytes; }
    const std::vector<Element> &elements() const { return m_elements; }
    std::optional<qsizetype> root() const { return m_root; }

    QHash<QString, QString> attributes(qsizetype element) const;
    std::optional<QString> attributeValue(QStringView localName, qsizetype element) const;
    std::optional<qsizetype> firstChild(qsizetype element, QStringView localName) const;
    QList<qsizetype> childElements(qsizetype element, std::optional<QStringView> localName = std::nullopt) const;
    QList<qsizetype> descendants(qsizetype element) const;
    QList<qsizetype> descendantsSkipping(qsizetype element, const QSet<QString> &skippedLocalNames) const;
    // Descendants outside paragraph and run properties and deleted or
    // moved-away text.
    QList<qsizetype> contentDescendants(qsizetype element) const;

    static QStringView localName(QStringView qualifiedName);
    static QString decodeEntities(const QString &text);
    // Escapes "&", "<", ">" and the double quote, and drops every character
    // XML cannot carry (controls other than tab, line feed and carriage
    // return, lone surrogates, U+FFFE and U+FFFF).
    static QString escapeText(QStringView text);

private:
    void parse();
    qsizetype skipPast(qsizetype from, const char *terminator) const;
    qsizetype openStartTag(qsizetype at, std::vector<qsizetype> &stack);
    std::vector<std::pair<QString, QString>> attributeList(qsizetype element) const;

    QByteArray m_bytes;
    std::vector<Element> m_elements;
    std::optional<qsizetype> m_root;
};

} // namespace scrivet
