#pragma once

#include "design/PaintedButton.h"
#include "design/core/Symbol.h"
#include "workspace/MentorPresenceMode.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QScrollBar>
#include <QWidget>
#include <optional>

namespace scrivet {
class ModePill;
}

namespace scrivet::detail {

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
