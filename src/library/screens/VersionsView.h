#pragma once

#include "library/core/ComparisonModel.h"
#include "library/core/ShelfModels.h"
#include "shell/parts/ScreenWidget.h"

#include <QHash>
#include <QPointer>
#include <memory>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace scrivet {

class BusyIndicator;
class ManuscriptTextSelection;
struct ScreenContext;
namespace shelf {
class ElidedLabel;
class ShelfButton;
} // namespace shelf

// Two versions side by side, paragraph against paragraph, with the changes
// marked and a navigator from change to change. The comparison is built on
// a worker from the two ids and bodies; the indicator stands meanwhile, and
// a build for drafts no longer shown is dropped.
class ComparisonPane final : public QWidget {
    Q_OBJECT

public:
    explicit ComparisonPane(QWidget *parent = nullptr);
    // Asks for the comparison of these two; nothing is rebuilt for the same
    // ids and bodies.
    void setDrafts(const Draft &earlier, const Draft &later);
    ComparisonBuilder &builder() { return m_builder; }
    QString positionText() const;

private:
    void showModel();
    // Makes the rows not made yet, up to (not including) this index.
    void makeRows(qsizetype upTo);
    void showPosition();
    void scrollToCurrent();

    ComparisonBuilder m_builder;
    QLabel *m_earlierLabel;
    QLabel *m_laterLabel;
    BusyIndicator *m_busy;
    QWidget *m_navigator;
    shelf::ShelfButton *m_prev;
    shelf::ShelfButton *m_next;
    QLabel *m_position;
    QLabel *m_noChanges;
    QScrollArea *m_scroll;
    QHash<int, QPointer<QWidget>> m_rows;
    // Rows are made in batches as the list scrolls towards its end.
    static constexpr qsizetype rowBatch = 30;
    QPointer<QVBoxLayout> m_rowsLayout;
    // Each side's text is selected on its own, down the rows.
    QPointer<ManuscriptTextSelection> m_leftText;
    QPointer<ManuscriptTextSelection> m_rightText;
    // Each row's paragraph index in the two sides' selections (-1 for none).
    QList<std::pair<int, int>> m_textIndices;
    qsizetype m_madeRows = 0;
};

// The versions of the active piece's active prompt: the timeline of cards
// beside the chosen version, compared with its base or shown as text.
class VersionsView final : public ScreenWidget {
    Q_OBJECT

public:
    explicit VersionsView(const ScreenContext &context, QWidget *parent = nullptr);
    VersionsModel *model() { return m_model.get(); }
    void appeared() override;

private:
    void rebuild();
    void rebuildTimeline();
    void rebuildDetail();

    std::unique_ptr<VersionsModel> m_model;
    QLabel *m_title = nullptr;
    QLabel *m_countPill = nullptr;
    QStackedLayout *m_content = nullptr;
    QWidget *m_emptyState = nullptr;
    QWidget *m_columns = nullptr;
    QScrollArea *m_timeline = nullptr;
    QLabel *m_detailVersion = nullptr;
    shelf::ElidedLabel *m_detailNote = nullptr;
    shelf::ShelfButton *m_restore = nullptr;
    QStackedLayout *m_body = nullptr;
    ComparisonPane *m_comparison = nullptr;
    QScrollArea *m_frozen = nullptr;
    QWidget *m_clear = nullptr;
};

} // namespace scrivet
