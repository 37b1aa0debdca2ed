#pragma once

#include "composition/core/CompositionViewModel.h"
#include "design/Sheet.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QUuid>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace scrivet {

class ReviewChangeRow;
class ReviewResult;

// The changes of a review pass, one row each: the writer accepts or rejects
// each, confirms a change whose paragraph moved on, and applies the accepted
// ones as one undo step, discards the revision, or runs an incomplete pass
// again. Every decision is written to the records at once, so closing the
// sheet loses nothing. Rows update in place as the records and the draft
// change. Apply, Discard and Run again end the review and close the sheet
// (accepted); the close mark and Escape only close it (rejected).
//
//   auto *sheet = new ReviewChangesSheet(viewModel, tint, window());
//   connect(sheet, &QDialog::finished, this, [this] { m_showingReviewSheet = false; });
//   sheet->open();
class ReviewChangesSheet : public Sheet {
    Q_OBJECT

public:
    ReviewChangesSheet(CompositionViewModel &viewModel, QColor tint, QWidget *window);
    ~ReviewChangesSheet() override;

    static constexpr QSize minimumSheetSize{640, 480};
    static constexpr QSize idealSheetSize{760, 620};

    // What shows, for tests and the integration road.
    QString summaryText() const;
    QList<ReviewChangeRow *> rows() const;
    ReviewChangeRow *rowFor(const QUuid &changeID) const;
    QAbstractButton *applyButton() const { return m_apply; }
    QAbstractButton *discardButton() const { return m_discard; }
    QAbstractButton *closeButton() const { return m_close; }
    // Null unless the pass can run again.
    QAbstractButton *runAgainButton() const { return m_runAgain; }
    bool showsIncompleteBanner() const;
    bool showsDroppedBlock() const;
    bool showsEmptyResult() const;

    // Re-reads the result and the draft; rows are kept by id.
    void refresh();

private:
    void apply();
    void discard();
    void runAgain();
    void finish();
    ReviewChange *changeFor(const QUuid &id) const;

    CompositionViewModel &m_viewModel;
    QColor m_tint;
    bool m_finishing = false;
    QLabel *m_summary;
    QAbstractButton *m_close;
    QWidget *m_incomplete;
    QLabel *m_incompleteText;
    QAbstractButton *m_runAgain = nullptr;
    QWidget *m_dropped;
    QLabel *m_droppedTitle;
    QVBoxLayout *m_droppedLines;
    QLabel *m_empty;
    QVBoxLayout *m_rowColumn;
    QHash<QUuid, ReviewChangeRow *> m_rows;
    QList<QUuid> m_order;
    QStringList m_droppedShown;
    QAbstractButton *m_discard;
    QAbstractButton *m_apply;
};

} // namespace scrivet
