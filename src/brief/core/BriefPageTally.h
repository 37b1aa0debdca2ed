#pragma once
#include "brief/engine/ReferencePageLead.h"

#include <QString>
#include <vector>

namespace scrivet {

// A brief text's pages (cut at form feeds) with each page's word count and
// lead, kept up to date through edits: an edit reads again only the pages it
// touched, so typing in a long document costs what its page costs.
class BriefPageTally {
public:
    explicit BriefPageTally(const QString &text = QString());

    // `text` is the text before with `removed` units at `at` replaced by
    // `added` units.
    void replace(QStringView text, qsizetype at, qsizetype removed, qsizetype added);
    // The same, with the edit found by comparing the two texts' ends.
    void replace(QStringView before, QStringView after);

    qint64 pageCount() const { return qint64(m_pages.size()); }
    // Words are the runs of characters that are not white space.
    qint64 wordCount() const { return m_words; }
    // The words of some pages, numbered from 1.
    qint64 wordCount(const std::vector<qint64> &pages) const;
    std::vector<ReferencePageLead> leads() const;
    // Moves on whenever a lead or the number of pages changes.
    quint64 leadsRevision() const { return m_leadsRevision; }

private:
    struct Page {
        qsizetype length = 0;
        qint64 words = 0;
        ReferencePageLead lead;
    };
    static Page measure(QStringView page);

    std::vector<Page> m_pages;
    qint64 m_words = 0;
    quint64 m_leadsRevision = 0;
};

} // namespace scrivet
