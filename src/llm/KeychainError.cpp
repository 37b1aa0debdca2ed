/*
 * Words a keyring failure twice, as a sentence for the screen and as a compact form for the log.
 */
#include "llm/KeychainError.h"

namespace scrivet {

QString KeychainError::description() const
{
    if (m_kind == Kind::decodeFailed)
        return QStringLiteral("Failed to decode keychain data.");
    const QString message =
        m_platformMessage.isEmpty() ? QStringLiteral("Unhandled keychain error") : m_platformMessage;
    return message + QStringLiteral(" (status %1)").arg(m_status);
}

QString KeychainError::detail() const
{
    if (m_kind == Kind::decodeFailed)
        return QStringLiteral("decodeFailed");
    // Both values are filled in together, so a "%1" inside the keyring's message stays as it is.
    return QStringLiteral("unhandled(%1, \"%2\")").arg(QString::number(m_status), m_platformMessage);
}

} // namespace scrivet
