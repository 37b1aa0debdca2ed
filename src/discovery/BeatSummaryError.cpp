/*
 * Sorts what a failed harvest threw into one error type, and words such an error as the name of
 * its kind followed by the particulars.
 */
#include "discovery/BeatSummaryError.h"

namespace scrivet {

BeatSummaryError BeatSummaryError::fromFailure(std::exception_ptr failure)
{
    try {
        // The pointer must not be null. Exceptions of other types pass through to the caller.
        std::rethrow_exception(failure);
    } catch (const BeatSummaryError &error) {
        return error;
    } catch (const LLMError &error) {
        return transport(error);
    }
}

QString BeatSummaryError::detail() const
{
    switch (m_kind) {
    case Kind::unsupportedMode: return QStringLiteral("unsupportedMode: ") + rawValue(*m_mode);
    case Kind::transport: return QStringLiteral("transport: ") + m_transportError->description();
    case Kind::parseFailed: break;
    }
    return QStringLiteral("parseFailed: ") + m_message;
}

} // namespace scrivet
