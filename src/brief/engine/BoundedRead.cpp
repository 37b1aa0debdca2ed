/*
 * Checks the file's size before reading and the byte count after, so an oversized file doesn't
 * return partial bytes.
 */
#include "brief/engine/BoundedRead.h"

#include <QFile>

namespace scrivet {

BoundedRead readBounded(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {BoundedRead::Outcome::failed, {}};
    // A sequential file has no known size, so only the later check can refuse it.
    if (!file.isSequential() && file.size() > limit)
        return {BoundedRead::Outcome::tooLarge, {}};
    QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        return {BoundedRead::Outcome::failed, {}};
    if (bytes.size() > limit)
        return {BoundedRead::Outcome::tooLarge, {}};
    return {BoundedRead::Outcome::read, std::move(bytes)};
}

} // namespace scrivet
