#pragma once

#include <QByteArray>

namespace scrivet {

namespace store {
class Record;
}

// A typed view reads undecodable stored JSON as its default, and its next
// write would replace the bytes for good. Call this before such a write and
// write only when it gives true: it keeps a copy of the bytes in the folder
// "Undecodable" beside the store (through the record's context) and logs it.
// When the copy cannot be written it logs the failure and gives false, and
// the bytes must stay as they are. A record that is not in a store only logs.
[[nodiscard]] bool keepUndecodableJson(const store::Record &record, const char *field, const QByteArray &bytes);

} // namespace scrivet
