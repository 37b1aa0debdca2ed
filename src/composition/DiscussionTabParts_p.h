#pragma once

#include "design/PaintedButton.h"
#include "design/core/Symbol.h"
#include "workspace/MentorPresenceMode.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QScrollBar>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace scrivet {
class ModePill;
}

namespace scrivet::detail {

// Plain text wrapped to the width with extra space between lines, taking its
// full height (never scrolling itself). Selectable with the mouse, extended by
// Shift with the arrows, Home and End, and copyable when asked; otherwise it
// takes no pointer or keyboard input.
//
// The text is laid out in runs of whole paragraphs, each its own document, and
// only the runs a paint or a click reaches are laid out: a reply of megabytes
// costs the window only the part on screen. A text shorter than
// `measureAsideFrom` is one run.
class DiscussionTabTextBlock final : public QWidget {
    Q_OBJECT

public:
    // `topGap`: empty space above the first line, part of the block.
    DiscussionTabTextBlock(const QFont &font, const QColor &color, double lineSpacing, bool selectable, int topGap = 0,
                           QWidget *parent = nullptr);
    ~DiscussionTabTextBlock() override;

    // From this length on, a text is cut into runs and measured off the main
    // thread: until its height is known, the block takes an estimate, then the
    // height in one step.
    static constexpr qsizetype measureAsideFrom = 20000;

    // Replaces the text only when it differs.
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setTextColor(const QColor &color);
    // Shows the text as the editor shows a draft's manuscript markup:
    // headings, emphasis and note labels set, the markup characters taking
    // no room. Copying keeps the markup.
    void setManuscript(bool manuscript);

    // The selected text, paragraphs on lines of their own.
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
    // How many runs hold a laid-out document now.
    qsizetype laidOutRuns() const;

public slots:
    // Slots, so the window's Edit menu reaches them on the focused widget.
    void selectAll();
    // Puts the selected text on the clipboard.
    void copy() const;

signals:
    // A long text's height at `width` is known.
    void measured(int width);
    // The writer started a selection here while the block held none: a
    // selection elsewhere in the margin goes.
    void selectionTaken();
    // The keyboard moved the selection's moving end to `caret` (in the
    // block's coordinates), which the holder keeps in view.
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
    // A run of whole paragraphs: where it starts in the text, its length, its
    // height at the laid-out width (an estimate until it is laid out or
    // measured) and its document while it has one.
    struct TextRun {
        qsizetype from = 0;
        qsizetype length = 0;
        qsizetype paragraphs = 1;
        double height = -1;
        std::unique_ptr<QTextDocument> document;
        quint64 lastUsed = 0;
    };
    // A place in the text: a run and a position in its document.
    struct Spot {
        qsizetype run = 0;
        int position = 0;
        auto operator<=>(const Spot &) const = default;
    };

    // The ink the text's manuscript markup is styled with; invalid for
    // plain text.
    QColor manuscriptInk() const;
    QTextDocument &documentOf(qsizetype run) const;
    QTextDocument &laidOut(qsizetype run) const;
    void forgetUnusedDocuments() const;
    // Drops every height known or being measured, and stops the measures
    // still running, so the next layout asks again.
    void forgetMeasures();
    void useWidth(int width) const;
    double runHeight(qsizetype run) const;
    double runTop(qsizetype run) const;
    Spot spotAt(QPointF point) const;
    void select(Spot anchor, Spot cursor);
    // Extends the selection by a key that moves the caret (Shift with an
    // arrow, Home or End); false for any other key.
    bool extendSelectionBy(const QKeyEvent *event);
    // Where the caret goes by one move within its run, or into the run beside
    // it when it stands at that run's edge; `x` is where up and down keep to.
    Spot movedCursor(QTextCursor::MoveOperation move, int x) const;
    // The place nearest `x` on the first or the last line of a run.
    Spot spotOnEdgeLine(qsizetype run, int x, bool lastLine) const;
    // How far across its run the caret stands.
    int caretX() const;
    // The caret's line at its place across the block.
    QRect caretRect() const;
    void selectUnit(QPointF point, QTextCursor::SelectionType unit);
    void offerSelection() const;
    QString runText(qsizetype run, int from, int to) const;
    int estimatedHeight(int width) const;
    void measureAside(int width) const;
    void takeMeasure(int width, const QList<double> &heights);
    void rememberHeight(int width, int height) const;

    QString m_text;
    double m_lineSpacing;
    int m_topGap;
    bool m_selectable;
    bool m_manuscript = false;
    qsizetype m_paragraphs = 1;
    mutable std::vector<TextRun> m_runs;
    // The width the runs' heights and documents hold for.
    mutable int m_runsWidth = -1;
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
    // Each run's height by width, for long texts measured off the main thread.
    mutable QHash<int, QList<double>> m_runHeights;
    // Widths whose height is being measured off the main thread, and the flag
    // that stops those measurements when the text changes or the block goes.
    mutable QSet<int> m_measuring;
    std::shared_ptr<std::atomic_bool> m_stopMeasures = std::make_shared<std::atomic_bool>(false);
};

// A text button of the room without chrome: a symbol in the system font at
// 10 pt semibold, then the title in "Pontano Sans" 11 pt medium, 6 apart,
// all in the button's colour, padded 11 × 6 inside a capsule outlined at 40 %
// of that colour. Dims when disabled.
class DiscussionTabActionButton final : public PaintedButton {
    Q_OBJECT

public:
    DiscussionTabActionButton(Symbol symbol, const QString &title, const QColor &color, QWidget *parent = nullptr);
    void setLook(Symbol symbol, const QString &title, const QColor &color);
    QColor color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Symbol m_symbol;
    QColor m_color;
};

// A one-point line across the width in a colour.
class DiscussionTabDivider final : public QWidget {
    Q_OBJECT

public:
    explicit DiscussionTabDivider(const QColor &color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

// The presence row: the whole width is one button without chrome, with the
// mentor's mode pill at its leading edge. Object name "presenceRow".
class DiscussionTabPresenceRow final : public QAbstractButton {
    Q_OBJECT

public:
    explicit DiscussionTabPresenceRow(MentorPresenceMode mode, QWidget *parent = nullptr);
    void setMode(MentorPresenceMode mode);
    MentorPresenceMode mode() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ModePill *m_pill;
};

// The conversation's turns, one under the other with a fixed gap, full width.
// Placed by hand rather than by a box layout: appending a view measures and
// places that view only, and heights are kept by width, so a long
// conversation costs nothing more per new turn than the turn itself. The
// views sit in pages of a few dozen, so a new view never has hundreds of
// siblings to be shown among. A view whose height changes is found by its
// cached height on the next layout pass.
class DiscussionTabTurnColumn final : public QWidget {
    Q_OBJECT

public:
    static constexpr qsizetype pageSize = 24;

    explicit DiscussionTabTurnColumn(int spacing, QWidget *parent = nullptr);

    const QList<QWidget *> &views() const { return m_views; }
    // The parent for the view appended next.
    QWidget *nextParent();
    void append(QWidget *view);
    // Another order or another set; views not listed are not deleted here.
    void setViews(const QList<QWidget *> &views);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    // A view whose height changes asks its page, not the column, to lay out.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *page(qsizetype index);
    void placeFrom(qsizetype first);
    // Measures again the views from `first` up to, not including, `end`.
    void remeasure(qsizetype first, qsizetype end);

    int m_spacing;
    QList<QWidget *> m_views;
    QList<QWidget *> m_pages;
    // Each view's top and height at the placed width, in order.
    QList<int> m_tops;
    QList<int> m_heights;
    mutable QHash<int, int> m_totals;
};

// A filled circle of a diameter in a colour.
class DiscussionTabDot final : public QWidget {
    Q_OBJECT

public:
    DiscussionTabDot(double diameter, const QColor &color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

} // namespace scrivet::detail
