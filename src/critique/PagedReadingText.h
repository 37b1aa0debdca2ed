#pragma once

#include "critique/core/CritiqueScreenText.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>
#include <atomic>
#include <memory>
#include <vector>

class QTextCursor;
class QTextDocument;

namespace scrivet {

// A reading's text that may run to megabytes, wrapped to the width and as
// tall as its lines. Its paragraphs are cut into pages of a few thousand
// characters, each a document of its own, and only the pages a paint reaches
// are laid out. The height of a text of `measureAsideFrom` characters or more
// is measured off the main thread: until it is known the text takes an
// estimate, then its height in one step. Shows; takes no input.
class PagedReadingText final : public QWidget {
    Q_OBJECT

public:
    // How the paragraphs are written: headings in their own face, and the
    // inline emphasis of a letter read when `inlineMarkdown` is set (else the
    // text is plain). `paragraphGap` stands between paragraphs and
    // `headingGap` above a heading; a paragraph's lines are `lineGap` apart.
    struct Look {
        QFont body;
        QFont heading;
        QColor color;
        int paragraphGap = 12;
        int headingGap = 16;
        int lineGap = 4;
        bool inlineMarkdown = false;
    };

    static constexpr qsizetype pageLength = 4096;
    static constexpr qsizetype measureAsideFrom = 20000;

    PagedReadingText(const QList<ClosingLetterBlock> &paragraphs, const Look &look, QWidget *parent = nullptr);
    ~PagedReadingText() override;

    // Shows `paragraphs` in place of the text shown.
    void setParagraphs(const QList<ClosingLetterBlock> &paragraphs);

    // Writes `paragraphs` at `cursor` as the text shows them; `first` drops
    // the gap above the first of them.
    static void write(QTextCursor &cursor, const QList<ClosingLetterBlock> &paragraphs, const Look &look,
                      bool first = true);

    // The characters shown, all pages together.
    qsizetype length() const { return m_length; }
    qsizetype pageCount() const { return qsizetype(m_pages.size()); }
    // How many pages hold a laid-out document now.
    qsizetype laidOutPages() const;
    // True while the height at `width` is being measured off the main thread;
    // only the width the text has is measured, one at a time.
    bool isMeasuring(int width) const { return m_measuring.contains(width); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The height at `width` is known.
    void measured(int width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Whole paragraphs, or the pieces of one too long for a page; the first
    // may go on a paragraph the page before began.
    struct Page {
        QList<ClosingLetterBlock> paragraphs;
        bool first = false;
        std::unique_ptr<QTextDocument> document;
        quint64 lastUsed = 0;
    };

    QTextDocument &laidOut(qsizetype page, int width) const;
    void forgetUnusedDocuments() const;
    std::vector<double> pageHeights(int width) const;
    double estimatedHeight(qsizetype page, int width) const;
    void measureAside(int width) const;
    void takeMeasure(int width, const std::vector<double> &heights);
    void fitHeight();

    Look m_look;
    qsizetype m_length = 0;
    mutable std::vector<Page> m_pages;
    mutable quint64 m_paints = 0;
    // Each page's height by width, once measured.
    mutable QHash<int, std::vector<double>> m_heights;
    mutable QSet<int> m_measuring;
    mutable std::shared_ptr<std::atomic_bool> m_stop = std::make_shared<std::atomic_bool>(false);
};

} // namespace scrivet
