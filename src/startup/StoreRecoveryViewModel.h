#pragma once

#include "app/ScrivetStore.h"

#include <QObject>
#include <QString>
#include <optional>

namespace scrivet {

// The recovery screen's texts and actions for a store that did not open:
// the explanation, the store and backups paths, the full error and the
// details that "Copy details" puts on the clipboard. Holds the failure and
// nothing else; every text is made afresh from it.
class StoreRecoveryViewModel final : public QObject {
    Q_OBJECT

public:
    explicit StoreRecoveryViewModel(ScrivetStore::OpenFailure failure, QObject *parent = nullptr);

    const ScrivetStore::OpenFailure &failure() const { return m_failure; }

    static QString title() { return QStringLiteral("Scrivet couldn't open your writing"); }
    QString explanation() const;
    QString storePath() const;
    // Absent when there is no backups folder: the row is left out.
    std::optional<QString> backupsPath() const;
    QString errorText() const;
    // Four lines: what happened, the store, the backups, the error.
    QString details() const;

private:
    ScrivetStore::OpenFailure m_failure;
};

} // namespace scrivet
