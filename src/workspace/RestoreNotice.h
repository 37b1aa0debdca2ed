#pragma once

#include <QUuid>
#include <optional>

namespace scrivet {

// The notice shown after an old version was restored as a new one.
struct RestoreNotice {
    qint64 sourceVersion = 0;
    qint64 newVersion = 0;
    QUuid projectID;
    std::optional<QUuid> promptID;

    friend bool operator==(const RestoreNotice &, const RestoreNotice &) = default;
};

} // namespace scrivet
