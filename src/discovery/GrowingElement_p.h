#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

namespace scrivet::detail {

// The first occurrence of a literal in a text that only ever grows. Each call
// looks only at what arrived since the last one (plus the few characters an
// occurrence could straddle), so finding it over a whole reply costs time
// linear in the reply's length however the reply was cut into pieces.
class GrowingSearch {
public:
    explicit GrowingSearch(QString needle, qsizetype from = 0) : m_needle(std::move(needle)), m_from(from) { }

    // Where the needle starts, once it has arrived.
    std::optional<qsizetype> find(QStringView text);
    qsizetype length() const { return m_needle.size(); }
    const QString &needle() const { return m_needle; }

private:
    QString m_needle;
    qsizetype m_from;
    std::optional<qsizetype> m_found;
};

// An element of tagged model output in a growing text: a chain of literal
// marks, each searched for from the end of the one before. For "<name>" and
// "</name>" the content is what lies between the two; for the sufficiency
// element the marks are "<sufficiency", ">" and "</sufficiency>".
class GrowingElement {
public:
    GrowingElement(const QStringList &marks, qsizetype from);
    // The marks "<name>" and "</name>", searched for from `from`.
    static GrowingElement tag(QStringView name, qsizetype from = 0);

    // Searches what arrived since the last call; true once every mark is found.
    bool advance(QStringView text);
    bool isComplete() const { return m_next == m_searches.size(); }

    // Valid once the element is complete.
    qsizetype start() const { return m_starts.front(); }
    qsizetype end() const { return m_starts.back() + m_searches.back().length(); }
    // The text between the last two marks.
    QStringView content(QStringView text) const;
    // The text from the first mark through the end of the last-but-one.
    QStringView opening(QStringView text) const;

private:
    std::vector<GrowingSearch> m_searches;
    std::vector<qsizetype> m_starts;
    std::size_t m_next = 0;
};

// Whether a text has a complete first sentence: a ".", "?" or "!" followed,
// after any run of closing quotation marks ('"', '\'', U+201D), by white space
// or by the end of the text. Fed the text in pieces, it looks at each
// character once.
class SentenceEndScan {
public:
    // Feeds the next piece of the text; true once a sentence end was found
    // (a terminator at the end of what was fed so far counts).
    bool feed(QStringView piece);

private:
    bool m_afterTerminator = false;
    bool m_found = false;
};

} // namespace scrivet::detail
