#include "brief/engine/WordReadError.h"

namespace scrivet {

// Words a failed Word import: two kinds build a sentence around the filename, the third returns
// the reader's own unchanged.
QString WordReadError::description() const
{
    switch (m_kind) {
    case Kind::unreadable: return QStringLiteral("Couldn't read ") + m_filename + u'.';
    case Kind::tooLarge: return m_filename + QStringLiteral(" is too large to import.");
    case Kind::reader: return m_sentence;
    }
    return {};
}

} // namespace scrivet
