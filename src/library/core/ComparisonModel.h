#pragma once

#include "design/core/ManuscriptDisplay.h"
#include "design/core/TextRange.h"
#include "library/diff/ParagraphDiff.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

namespace scrivet {

class Draft;

// One aligned pair of paragraphs made ready for display: the earlier on the
// left, the later on the right, with the changed words of a revised pair.
struct ComparisonRow {
    int id = 0;
    ParagraphDiff::HunkKind kind = ParagraphDiff::HunkKind::identical;
    std::optional<ManuscriptDisplay> left;
    std::optional<ManuscriptDisplay> right;
    std::vector<TextRange> leftHighlights;
    std::vector<TextRange> rightHighlights;
};

// The comparison of two versions, and what it was built from.
struct ComparisonModel {
    struct Key {
        QUuid earlierID;
        QUuid laterID;
        QString earlierBody;
        QString laterBody;
        static Key of(const Draft &earlier, const Draft &later);
        friend bool operator==(const Key &, const Key &) = default;
    };

    Key key;
    QList<ComparisonRow> rows;
    // The ids of the rows that are not identical, in row order.
    QList<int> changeIDs;

    // Pure work on values: safe on any thread.
    static ComparisonModel build(const Key &key);
};

// "Change 2 of 5": the position capped at the count.
QString changePositionText(int currentIndex, int count);

// Builds comparisons on a worker thread, one at a time per pane: asking for
// a key while another build runs lets that build finish unseen; a result is
// taken only while its key is still the one asked for last.
class ComparisonBuilder final : public QObject {
    Q_OBJECT

public:
    explicit ComparisonBuilder(QObject *parent = nullptr);
    ~ComparisonBuilder() override;

    // Starts a build unless the model held or the build running is for this
    // key already.
    void request(const ComparisonModel::Key &key);
    const std::optional<ComparisonModel> &model() const { return m_model; }
    bool isBuilding() const { return m_building; }

    // The navigator over the held model's changes.
    int currentIndex() const { return m_currentIndex; }
    int changeCount() const { return m_model ? static_cast<int>(m_model->changeIDs.size()) : 0; }
    bool canGoPrevious() const { return m_currentIndex > 0; }
    bool canGoNext() const { return m_currentIndex < changeCount() - 1; }
    void previous();
    void next();
    // The row to bring to the centre for the current change; none without one.
    std::optional<int> currentChangeID() const;

    // For tests: hands a finished build over as if the worker had delivered it.
    void deliver(ComparisonModel model);

signals:
    // A new model replaced the held one (or the first arrived).
    void modelChanged();
    // The navigator moved; scroll to currentChangeID().
    void currentIndexChanged();

private:
    void setCurrentIndex(int index);

    std::optional<ComparisonModel> m_model;
    std::optional<ComparisonModel::Key> m_wanted;
    bool m_building = false;
    int m_currentIndex = 0;
    QList<QFutureWatcher<ComparisonModel> *> m_watchers;
};

} // namespace scrivet
