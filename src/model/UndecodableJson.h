#pragma once

#include <QByteArray>

namespace scrivet {

namespace store {
class Record;
}

// A typed view reads undecodable stored JSON as its default, and its next
// write would replace the bytes for good. Call this before such a write: it
// keeps a copy of the bytes beside the store (through the record's context)
// and logs it. A record that is not in a store only logs. True when the copy
// was written.
bool keepUndecodableJson(const store::Record &record, const char *field, const QByteArray &bytes);

} // namespace scrivet
