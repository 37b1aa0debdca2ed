/*
 * Narrows a caught failure to the prelude's own error type and describes it for the log without
 * showing the reply.
 */
#include "discovery/DiscoveryPreludeError.h"

#include "core/Text.h"
#include "discovery/DiscoveryDiagnostics.h"

namespace scrivet {

namespace {

// Must match the start of the message that DiscoveryPreludeService::parseMode builds, or detail()
// would count and hash the prefix along with the reply.
const QString missingTag = QStringLiteral("missing <mode> tag in: ");

} // namespace

// The pointer must hold an exception, as rethrowing a null one is undefined.
DiscoveryPreludeError DiscoveryPreludeError::fromFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const DiscoveryPreludeError &error) {
        return error;
    } catch (const LLMError &error) {
        return transport(error);
    }
}

QString DiscoveryPreludeError::detail() const
{
    if (m_kind == Kind::transport)
        return QStringLiteral("transport: ") + m_transportError->description();
    const QString reply = m_message.startsWith(missingTag) ? m_message.mid(missingTag.size()) : m_message;
    return QStringLiteral("parseFailed: missing <mode> tag in a reply of %1 characters %2")
        .arg(QString::number(text::graphemeCount(reply)), DiscoveryDiagnostics::replyHash(reply));
}

} // namespace scrivet
