#pragma once

#include "critique/engine/CritiqueReadingSummary.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>
#include <functional>
#include <optional>

namespace scrivet {

class CritiqueResult;
class Draft;
class Project;

// The piece's kept readings on the critique screen: the newest whole-draft
// reading, the newest section reading, the list the readings popover shows,
// and the one the writer picked to look at instead of the newest. Main
// thread only.
class CritiqueReadings final : public QObject {
    Q_OBJECT

public:
    // The piece shown, and the rubric's criterion names by id.
    struct Sources {
        std::function<Project *()> piece;
        std::function<QHash<QString, QString>()> criterionNames;
    };

    explicit CritiqueReadings(Sources sources, QObject *parent = nullptr);

    static bool isWholePaper(const CritiqueResult &reading);

    Draft *newestLiveDraft() const;
    // The newest draft's newest whole-draft reading.
    CritiqueResult *latest() const;
    // The newest draft's newest section reading, when it has no whole-draft
    // one.
    CritiqueResult *latestSection() const;
    QList<CritiqueResult *> all() const;
    // The kept readings as the readings list shows them, newest first.
    QList<CritiqueReadingSummary> summaries() const;
    // The reading picked, else the newest whole-draft one, else the newest
    // section reading.
    CritiqueResult *displayed() const;
    bool isViewingEarlier() const;
    // An earlier reading whose notes can no longer be changed: a whole-draft
    // one, or a section reading of another draft than the newest.
    bool isReadOnly() const;

    const std::optional<QUuid> &selectedID() const { return m_selectedID; }
    void setSelectedID(const std::optional<QUuid> &id);
    // Shows the reading: picking the newest picks none.
    void select(const QUuid &id);

signals:
    void selectionChanged();

private:
    Sources m_sources;
    std::optional<QUuid> m_selectedID;
};

} // namespace scrivet
