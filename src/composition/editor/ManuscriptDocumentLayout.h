#pragma once

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <optional>
#include <vector>

class QTimer;

namespace scrivet {

// The composition editor's document layout: blocks stacked one under the
// other, each wrapped to the page width less its own left indent (a block
// quote's text starts 22 points in on every line, wrapped lines included), in
// document coordinates, so the editor scrolls by the pixel.
//
// Only the blocks an edit touched are laid out again at once. A change of
// many blocks (a new text, a new width) gives them estimated heights from
// their length; the blocks on screen or asked for are laid out when needed,
// the rest a slice at a time while the writer is not typing. Block heights are
// kept in a running-sum tree, so finding a block's top or the block at a
// height costs a logarithm of the block count, never a walk over the draft.
class ManuscriptDocumentLayout final : public QAbstractTextDocumentLayout {
    Q_OBJECT

public:
    explicit ManuscriptDocumentLayout(QTextDocument *document);

    // Whether blocks still wait for their layout (with estimated heights).
    bool hasEstimates() const { return m_idleFrom < m_heights.size(); }
    // Lays out every block that waits (tests; the idle slices do the same).
    void layoutPending();
    // The document height the view keeps still (its top): blocks above it
    // that are laid out after an estimate move it by their change.
    void setAnchor(qreal y) { m_anchor = y; }
    // After a new width: where the text that was at the anchor now is, once
    // (the view scrolls there when it has taken its new size).
    std::optional<qreal> takeKeptAnchor();

    // A block's left indent in points (0 for none), kept in the block itself.
    static int blockIndent(const QTextBlock &block);
    // Returns whether the indent changed; the block must be laid out again.
    static bool setBlockIndent(QTextBlock block, int indent);

    // The block whose box holds document height `y` (the first or the last
    // block above or below the text).
    QTextBlock blockAt(qreal y) const;

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

signals:
    // Blocks above the anchor were laid out after an estimate: the text at
    // the anchor moved down by `delta` (a view scrolls as much to keep still).
    void anchorMoved(qreal delta);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Running sums of the block heights (a Fenwick tree over block numbers),
    // in 64ths of a point as the text layout measures, so sums are exact.
    class Heights {
    public:
        void assign(std::vector<qint64> heights);
        void set(int index, qint64 height);
        qint64 at(int index) const { return m_heights[size_t(index)]; }
        // The sum of the heights before `index`.
        qint64 before(int index) const;
        qint64 total() const { return before(size()); }
        // The index whose span holds `y` (clamped to the blocks).
        int indexAt(qint64 y) const;
        int size() const { return int(m_heights.size()); }
        const std::vector<qint64> &all() const { return m_heights; }

    private:
        std::vector<qint64> m_heights;
        std::vector<qint64> m_tree;
    };

    // Lays the block out at the current width, keeping its shaped glyphs or
    // not; its height in 64ths.
    qint64 layoutBlock(const QTextBlock &block, bool keepGlyphs) const;
    // Lays the block out when it waits; a changed height is told after the
    // current event (this runs while painting).
    void ensureLaidOut(const QTextBlock &block) const;
    // Block `number` changed by `delta`: how far that moves the anchor.
    qint64 anchorShift(int number, qint64 changedSoFar, qint64 delta) const;
    // Gives the blocks from `first`, `count` of them, estimated heights.
    std::vector<qint64> estimate(QTextBlock first, int count);
    void scheduleIdleLayout();
    void layoutIdleSlice();
    void tellRefinedLater(qint64 shift) const;
    // The text at the anchor: where its line starts in the document and how
    // far below that line's top the anchor is (no position: above the text).
    struct AnchorPlace {
        int position = -1;
        qreal below = 0;
    };
    AnchorPlace anchorPlace() const;
    // After a new width: the anchor is kept at the line now holding that
    // text, its block laid out at once so the place is exact.
    void keepAnchorAt(AnchorPlace place);
    qreal pageWidth() const;
    qreal blockTop(int blockNumber) const;

    mutable Heights m_heights;
    // Where the idle slices go on: no block before it waits.
    int m_idleFrom = 0;
    QTimer *m_idleTimer = nullptr;
    mutable qreal m_anchor = 0;
    mutable qint64 m_queuedShift = 0;
    mutable bool m_refinementQueued = false;
    std::optional<qreal> m_keptAnchor;
    qreal m_laidOutWidth = -1;
    qreal m_laidOutMargin = -1;
};

} // namespace scrivet
