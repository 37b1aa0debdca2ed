#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <functional>

namespace scrivet {

// The words of a draft as the sum of its paragraphs' counts, each paragraph
// counted once and kept by its text: after an edit only the paragraphs whose
// text changed are counted again. The draft is cut at its blank lines
// ("\n\n"), which no word spans, so the sum equals a count of the whole text
// for any counter that treats white space as a separator.
class ParagraphWordTally {
public:
    using Counter = std::function<qsizetype(QStringView)>;

    // Counts with text::splitIntoWords.
    ParagraphWordTally();
    explicit ParagraphWordTally(Counter counter);

    // The words of `text`; paragraphs not in `text` are forgotten.
    qsizetype count(QStringView text);
    // How many paragraphs the last count had to count afresh.
    qsizetype lastRecounted() const { return m_lastRecounted; }

private:
    struct Entry {
        QString text;
        qsizetype words = 0;
    };

    qsizetype countOf(QStringView paragraph, QMultiHash<size_t, Entry> &kept);

    Counter m_counter;
    QMultiHash<size_t, Entry> m_entries;
    qsizetype m_lastRecounted = 0;
};

} // namespace scrivet
