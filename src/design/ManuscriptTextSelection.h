#pragma once

#include "design/core/TextRange.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <optional>

class QPoint;

namespace scrivet {

class ManuscriptParagraphText;

// A selection over a column of painted paragraphs, read-only text the writer
// can select with the mouse or the keyboard and copy. The column holds its
// paragraphs' texts in the order they stand, top to bottom; the selection
// runs from an anchor to a caret, each a paragraph and a position in its
// display text, and may cross paragraphs. A column may hold paragraphs whose
// views are not made yet (a long list made as it scrolls): their text is
// still selected and copied. A view attached to its paragraph paints its
// share of the selection and hands its mouse and keys here.
class ManuscriptTextSelection final : public QObject {
    Q_OBJECT

public:
    // A place in the column: the paragraph's index and a UTF-16 position in
    // its display text.
    struct Point {
        int paragraph = 0;
        qsizetype position = 0;
        friend auto operator<=>(const Point &, const Point &) = default;
    };

    explicit ManuscriptTextSelection(QObject *parent = nullptr);

    // Adds a paragraph's display text below those already in the column;
    // gives its index.
    int append(const QString &text);
    // Makes a view the paragraph at `index`.
    void attach(ManuscriptParagraphText *view, int index);
    // Appends a view's text and attaches the view to it.
    void add(ManuscriptParagraphText *view);

    // Places the caret at a paragraph's point; the anchor follows unless
    // the selection is extended (a shift-click).
    void press(const ManuscriptParagraphText *text, qsizetype position, bool extend);
    // Moves the caret to the place under a point of the screen, the pointer
    // of a drag that may have left the paragraph it began in.
    void dragTo(const QPoint &globalPoint);
    // Selects a whole range of one paragraph (a word, on a double click).
    void selectRange(const ManuscriptParagraphText *text, TextRange range);
    void selectAll();
    // Moves the caret one character forward or back, across paragraphs.
    void moveCaret(bool forward);

    bool hasSelection() const { return m_anchor != m_caret; }
    // The selected part of a paragraph's display text; none when the
    // selection leaves the paragraph out.
    std::optional<TextRange> rangeIn(const ManuscriptParagraphText *text) const;
    // The selected text, paragraphs joined by a blank line as the manuscript
    // separates them.
    QString selectedText() const;
    // Puts the selected text on the clipboard; nothing when nothing is
    // selected.
    void copy() const;

signals:
    void changed();

private:
    int indexOf(const ManuscriptParagraphText *text) const;
    qsizetype lengthOf(int paragraph) const;
    void setPoints(Point anchor, Point caret);

    QStringList m_texts;
    // The view of each paragraph, null where none is made.
    QList<QPointer<ManuscriptParagraphText>> m_views;
    Point m_anchor;
    Point m_caret;
};

} // namespace scrivet
