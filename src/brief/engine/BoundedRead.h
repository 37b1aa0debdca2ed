#pragma once

#include <QByteArray>
#include <QString>

namespace scrivet {

// The bytes of a file read up to a limit: one byte more than the limit is
// asked for, so a file that grew past it is told apart from one that fits.
struct BoundedRead {
    enum class Outcome { read, tooLarge, failed };
    Outcome outcome = Outcome::failed;
    QByteArray bytes;
};

BoundedRead readBounded(const QString &path, qint64 limit);

} // namespace scrivet
