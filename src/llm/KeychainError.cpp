#include "llm/KeychainError.h"

namespace scrivet {

QString KeychainError::description() const
{
    if (m_case == Case::decodeFailed)
        return QStringLiteral("Failed to decode keychain data.");
    const QString message = m_platformMessage.isEmpty() ? QStringLiteral("Unhandled keychain error") : m_platformMessage;
    return message + QStringLiteral(" (status %1)").arg(m_status);
}

} // namespace scrivet
