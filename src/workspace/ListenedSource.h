#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

// The piece a listening pass is about: a saved draft of a piece, or a
// writing sample (then every id is the sample's and the version is 0).
struct ListenedSource {
    QUuid projectID;
    QUuid draftID;
    qint64 draftVersion = 0;
    QString title;
    QDateTime date;
    std::optional<QUuid> sampleID;

    friend bool operator==(const ListenedSource &, const ListenedSource &) = default;
};

} // namespace scrivet
