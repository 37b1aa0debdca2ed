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
#include <QTextEdit>
#include <QWidget>
#include <atomic>
#include <memory>

namespace scrivet {
class ModePill;
}

namespace scrivet::detail {

// Plain text wrapped to the width with extra space between lines, taking its
// full height (never scrolling itself). Selectable and copyable when asked;
// otherwise it takes no pointer or keyboard input.
class DiscussionTabTextBlock final : public QTextEdit {
    Q_OBJECT

public:
    // `topGap`: empty space above the first line, part of the block.
    DiscussionTabTextBlock(const QFont &font, const QColor &color, double lineSpacing, bool selectable, int topGap = 0,
                           QWidget *parent = nullptr);
    ~DiscussionTabTextBlock() override;

    // From this length on, a text is measured off the main thread: until its
    // height is known, the block takes an estimate, then the height in one step.
    static constexpr qsizetype measureAsideFrom = 20000;

    // Replaces the text only when it differs.
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setTextColor(const QColor &color);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The text's height at `width`, laid out here and now whatever its length.
    int measureNow(int width) const;
    // True while a long text's height at `width` is still being measured.
    bool isMeasuring(int width) const { return m_measuring.contains(width); }

signals:
    // A long text's height at `width` is known.
    void measured(int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyLineSpacing();
    int estimatedHeight(int width) const;
    void measureAside(int width) const;
    void takeMeasure(int width, int height);
    void rememberHeight(int width, int height) const;

    QString m_text;
    double m_lineSpacing;
    int m_topGap;
    qsizetype m_paragraphs = 1;
    // Heights by width: layouts ask at more than one width (the scroll area
    // with and without its bar), and each answer costs a text layout.
    mutable QHash<int, int> m_heights;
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
