#pragma once

#include <QByteArray>
#include <QIODevice>
#include <optional>

namespace scrivet::detail {

// At most `limit` + 1 bytes of `device`, so that a result longer than
// `limit` shows the source is too large without reading the rest; nothing
// when the device reports a read error.
std::optional<QByteArray> readBounded(QIODevice &device, qint64 limit);

} // namespace scrivet::detail
