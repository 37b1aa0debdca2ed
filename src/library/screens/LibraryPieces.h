#pragma once

#include "design/core/FragmentQuote.h"
#include "library/screens/ShelfParts.h"

#include <QUuid>
#include <QWidget>
#include <optional>

class QLabel;

namespace scrivet {

class Project;
namespace store {
class Context;
}

// The small capsule "READY" or "FINAL" of a final piece, with its help text.
class FinalBadge final : public QWidget {
    Q_OBJECT

public:
    explicit FinalBadge(const Project &project, QWidget *parent = nullptr);
    const QString &text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

// One piece in the library's buckets: the marker and wash while it is the
// previewed piece, the title, the meta line with the badge, and the excerpt,
// which is worked out the first time the row is drawn. The meta line's age
// is worded against `now`.
class AtriumPieceRow final : public shelf::PointerArea {
    Q_OBJECT

public:
    AtriumPieceRow(Project &project, const QDateTime &now, bool isActive, QWidget *parent = nullptr);
    const QUuid &projectID() const { return m_projectID; }
    // Words the meta line's age against `now` again.
    void rewordAge(const QDateTime &now);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // How strongly the marker and the wash show, 0 to 1; between while a
    // change of `isActive` fades them.
    double highlight() const { return m_highlight; }
    // Whether the excerpt has been worked out yet.
    bool hasLoadedExcerpt() const { return m_loaded; }
    QString excerptText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void loadExcerpt();

    store::Context &m_context;
    QUuid m_projectID;
    bool m_active = false;
    double m_highlight = 0;
    bool m_loaded = false;
    QLabel *m_meta;
    shelf::ElidedLabel *m_excerpt;
};

// The quote under the hero card's meta row: a rule beside the text, at most
// 145 high, fading out over its last quarter when cut.
class QuoteBlock final : public QWidget {
    Q_OBJECT

public:
    explicit QuoteBlock(QWidget *parent = nullptr);
    void setText(const QString &text);
    const QString &text() const { return m_text; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double textHeight(double width) const;
    QString m_text;
    // Layouts ask the height for one width many times over.
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};

// The piece's tags on one line, each whole, fading out at the right edge;
// names running past it scroll into view sideways (a sideways wheel or
// swipe, or Shift with the wheel).
class TagStrip final : public QWidget {
    Q_OBJECT

public:
    explicit TagStrip(QWidget *parent = nullptr);
    void setNames(const QStringList &names);
    const QStringList &names() const { return m_names; }
    // How far the names are scrolled to the left, from 0 to maximumScroll().
    int scrollOffset() const { return m_offset; }
    int maximumScroll() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The names side by side with the room after the last.
    double contentWidth() const;
    void scrollTo(int offset);

    QStringList m_names;
    int m_offset = 0;
};

// The large card at the head of the Library.
class HeroCard final : public QWidget {
    Q_OBJECT

public:
    explicit HeroCard(QWidget *parent = nullptr);
    // Shows the piece; the excerpt is worked out again only for another piece.
    void show(Project &project, bool isPreviewing, const QDateTime &now);
    const QUuid &projectID() const { return m_projectID; }

signals:
    void continueClicked();
    void versionsClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QUuid m_projectID;
    QLabel *m_eyebrow;
    QLabel *m_title;
    QLabel *m_meta;
    QWidget *m_badgeSlot;
    QuoteBlock *m_quote;
    QWidget *m_quoteSpace;
    TagStrip *m_tags;
    QWidget *m_tagsGap;
    QLabel *m_status;
    QWidget *m_statusGap;
    QWidget *m_noStatusSpace;
};

} // namespace scrivet
