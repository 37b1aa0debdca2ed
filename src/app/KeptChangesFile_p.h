#pragma once

#include <QByteArray>

namespace scrivet::detail {

// A copy of `json` as a kept-changes file holds it: behind its header, which
// gives the sequence number, the length and the checksum.
QByteArray keptChangesCopy(quint64 sequence, const QByteArray &json);

} // namespace scrivet::detail
