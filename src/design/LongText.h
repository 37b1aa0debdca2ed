#pragma once

#include "design/LongText_p.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace scrivet {

// Text of any length wrapped to the width, taking its full height (never
// scrolling itself): the model's long replies, letters and answers in every
// room. Selectable with the mouse, extended by Shift with the arrows, Home
// and End, and copyable when asked; otherwise it takes no pointer or keyboard
// input.
//
// The text is one string whose line breaks part its paragraphs. It is cut
// into pages of whole paragraphs, each its own document, and only the pages
// a paint or a click reaches are laid out: a reply of megabytes costs the
// window only the part on screen. A paragraph longer than a page is cut into
// pages of its own, after a space where it has one (its line there ends at
// the cut). A text shorter than `measureAsideFrom` is one page.
//
// Each page is written as plain text with extra space between its lines,
// styled by the `DocumentStyle` when there is one; a `Writer` writes pages
// in a look of its own instead (headings and gaps between paragraphs, say).
class LongText final : public QWidget {
    Q_OBJECT

public:
    // A page as a writer is given it: its text (paragraphs parted by line
    // breaks), the index in the whole text of its first paragraph, and
    // whether that paragraph began on the page before.
    struct WrittenPage {
        QStringView text;
        qsizetype firstParagraph = 0;
        bool goesOn = false;
    };
    // Writes the pages of a text in its own look. Used on the main thread and
    // off it at once, so it holds nothing that changes.
    class Writer {
    public:
        virtual ~Writer() = default;
        // Writes `page` into an empty document whose default font is `font`.
        virtual void write(QTextDocument &document, const WrittenPage &page, const QFont &font,
                           const QColor &ink) const = 0;
        // The page's text as its document shows it, paragraphs on lines of
        // their own.
        virtual QString shownText(const WrittenPage &page) const = 0;
        // A copy whose fonts are a worker's own (`workerFont`): a copy of a
        // font the paints use shares the cache they fill.
        virtual std::shared_ptr<const Writer> forWorker() const = 0;
    };

    // `topGap`: empty space above the first line, part of the text's height.
    LongText(const QFont &font, const QColor &color, double lineSpacing, bool selectable, int topGap = 0,
             QWidget *parent = nullptr);
    ~LongText() override;

    // About this many characters of whole paragraphs make a page: laying out
    // one costs a few milliseconds.
    static constexpr qsizetype pageLength = 4 * 1024;
    // From this length on, a text is cut into pages and measured off the main
    // thread: until its height is known, the text takes an estimate, then
    // the height in one step.
    static constexpr qsizetype measureAsideFrom = 20000;

    // Replaces the text only when it differs.
    void setText(const QString &text);
    // A text cut into pages ahead, off the main thread: megabytes that arrive
    // whole land without a pass over them where the window paints.
    struct CutText {
        QString text;
        QList<detail::LongTextPageBounds> pages;
    };
    // Cuts `text` into pages as `setText` would; may run off the main thread.
    static CutText cut(const QString &text);
    // Replaces the text by one cut ahead.
    void setText(CutText cut);
    // Adds to the end of the text, which grows in place: a text streaming in
    // costs each piece its own length, however long the text has grown.
    void appendText(QStringView added);
    QString text() const { return m_text; }
    void setTextColor(const QColor &color);
    // Styles each laid-out page once its text is in, given that text and the
    // font and ink (a draft's markup set as the editor sets it, say); may
    // run off the main thread. None keeps the text plain.
    using DocumentStyle =
        std::function<void(QTextDocument &document, QStringView text, const QFont &font, const QColor &ink)>;
    void setDocumentStyle(DocumentStyle style);
    // Writes the pages in the writer's look in place of plain text; none
    // writes them plain.
    void setWriter(std::shared_ptr<const Writer> writer);

    // Lays a background under one range of the plain text; an empty range
    // none.
    void setHighlight(qsizetype start, qsizetype length, const QColor &color);
    // Adds entries at the top of the context menu, given the menu to fill.
    void setMenuAddition(std::function<void(QMenu &menu)> addition) { m_menuAddition = std::move(addition); }
    // The context menu: the addition's entries, then Copy and Select All.
    std::unique_ptr<QMenu> makeContextMenu();

    // The selected text as shown, paragraphs on lines of their own.
    QString selectedText() const;
    // Drops the selection and the caret's anchor.
    void clearSelection();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The text's height at `width`, laid out here and now whatever its length.
    int measureNow(int width) const;
    // True while a long text's height at `width` is still being measured.
    bool isMeasuring(int width) const { return m_measuring.contains(width); }
    qsizetype pageCount() const { return qsizetype(m_pages.size()); }
    // How many pages hold a laid-out document now, and how many characters
    // of the text those hold.
    qsizetype laidOutPages() const;
    qsizetype laidOutLength() const;

public slots:
    // Slots, so the window's Edit menu reaches them on the focused widget.
    void selectAll();
    // Puts the selected text on the clipboard.
    void copy() const;

signals:
    // A long text's height at `width` is known.
    void measured(int width);
    // The writer started a selection here while the text held none: a
    // selection elsewhere in the holder goes.
    void selectionTaken();
    // The keyboard moved the selection's moving end to `caret` (in the
    // widget's coordinates), which the holder keeps in view.
    void caretMoved(const QRect &caret);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A page of whole paragraphs: where it starts in the text, its length,
    // its height at the laid-out width (an estimate until it is laid out or
    // measured) and its document while it has one.
    struct Page {
        qsizetype from = 0;
        qsizetype length = 0;
        qsizetype paragraphs = 1;
        qsizetype firstParagraph = 0;
        // Whether its first paragraph began on the page before.
        bool goesOn = false;
        // Whether a line break follows, or the page's last paragraph goes on
        // in the next page.
        bool breakAfter = false;
        double height = -1;
        std::unique_ptr<QTextDocument> document;
        quint64 lastUsed = 0;
    };
    // A place in the text: a page and a position in its document.
    struct Spot {
        qsizetype page = 0;
        int position = 0;
        auto operator<=>(const Spot &) const = default;
    };

    WrittenPage writtenPage(qsizetype page) const;
    QTextDocument &documentOf(qsizetype page) const;
    QTextDocument &laidOut(qsizetype page) const;
    void forgetUnusedDocuments() const;
    // Cuts the text from `from` (where a page starts) into pages after those
    // held.
    void cutPagesFrom(qsizetype from, qsizetype firstParagraph, bool goesOn);
    // Adds `pages` after those held; `whole` when they are all the text's.
    void takePages(const QList<detail::LongTextPageBounds> &pages, bool whole);
    // Cuts a text grown at its end again from its last page on; the pages
    // before keep their documents and their measured heights.
    void cutGrownText();
    // Hands the document of the page `grown` was before its text grew to the
    // page `page` it is cut into now, with the text added since.
    void growDocument(qsizetype page, Page grown);
    // Cuts the whole text anew, dropping every document and height.
    void cutWholeText();
    // What any change of the text resets: the selection, the accessible
    // name, the paint.
    void textChanged();
    // Drops every height known or being measured, and stops the measures
    // still running, so the next layout asks again.
    void forgetMeasures();
    // Stops the measures at widths other than `width` (every one when none).
    void stopMeasuresBut(std::optional<int> width = std::nullopt) const;
    // Gives every page its height at `width`: laid out, measured or
    // estimated, in that order of preference.
    void placePagesAt(int width) const;
    double pageHeight(qsizetype page) const;
    double pageTop(qsizetype page) const;
    Spot spotAt(QPointF point) const;
    void select(Spot anchor, Spot cursor);
    // Extends the selection by a key that moves the caret (Shift with an
    // arrow, Home or End); false for any other key.
    bool extendSelectionBy(const QKeyEvent *event);
    // Where the caret goes by one move within its page, or into the page
    // beside it when it stands at that page's edge; `x` is where up and down
    // keep to.
    Spot movedCursor(QTextCursor::MoveOperation move, int x) const;
    // The place nearest `x` on the first or the last line of a page.
    Spot spotOnEdgeLine(qsizetype page, int x, bool lastLine) const;
    // How far across its page the caret stands.
    int caretX() const;
    // The caret's line at its place across the text.
    QRect caretRect() const;
    void selectUnit(QPointF point, QTextCursor::SelectionType unit);
    // Puts the selected text where the system keeps the last selection
    // (X11's primary selection), where it has one.
    void putSelectionOnSelectionClipboard() const;
    QString pageText(qsizetype page, int from, int to) const;
    int estimatedHeight(int width) const;
    void measureAside(int width) const;
    // Heights at `width` of the pages from `first` on, measured where
    // `pages` started and as long as they were then; none when the measure
    // stopped.
    void takeMeasure(int width, qsizetype first, const QList<std::pair<qsizetype, qsizetype>> &pages,
                     const QList<double> &heights);
    // Counts as measured at `width` the pages after those measured there
    // that are laid out at it; how many pages are then measured.
    qsizetype takeLaidOutHeights(int width) const;
    void rememberHeight(int width, int height) const;
    // Remembers the sum of the pages' heights measured at `width`, all known.
    void rememberMeasuredHeight(int width) const;

    QString m_text;
    double m_lineSpacing;
    int m_topGap;
    bool m_selectable;
    DocumentStyle m_documentStyle;
    std::shared_ptr<const Writer> m_writer;
    qsizetype m_paragraphs = 1;
    mutable std::vector<Page> m_pages;
    // The width the pages' heights and documents hold for.
    mutable int m_pagesWidth = -1;
    mutable quint64 m_paints = 0;
    std::optional<Spot> m_anchor;
    Spot m_cursor;
    // Where a run of up and down moves keeps the caret across, as text boxes
    // do; none until the first such move after any other.
    std::optional<int> m_verticalX;
    bool m_dragging = false;
    qint64 m_doubleClickAt = 0;
    QPointF m_doubleClickPoint;
    // Heights by width: layouts ask at more than one width (the scroll area
    // with and without its bar), and each answer costs a text layout.
    mutable QHash<int, int> m_heights;
    // Each page's height by width, for long texts measured off the main
    // thread.
    mutable QHash<int, QList<double>> m_pageHeights;
    // Widths whose height is being measured off the main thread, each with
    // the flag that stops its measure: when the text changes, the widget goes
    // or a fixed width is given up.
    mutable QHash<int, std::shared_ptr<std::atomic_bool>> m_measuring;
    struct Highlight {
        qsizetype start = 0;
        qsizetype length = 0;
        QColor color;
    };
    Highlight m_highlight;
    std::function<void(QMenu &menu)> m_menuAddition;
};

} // namespace scrivet
