#pragma once

#include <QString>

namespace scrivet {

// A keyring operation that failed. `unhandled` carries the keyring's status
// code and, when it gave one, its own message.
class KeychainError {
public:
    enum class Case { unhandled, decodeFailed };

    static KeychainError unhandled(int status, QString platformMessage = {})
    {
        return {Case::unhandled, status, std::move(platformMessage)};
    }
    static KeychainError decodeFailed() { return {Case::decodeFailed, 0, {}}; }

    Case kind() const { return m_case; }
    int status() const { return m_status; }
    QString description() const;

    // Same case and status; the message plays no part.
    friend bool operator==(const KeychainError &a, const KeychainError &b)
    {
        return a.m_case == b.m_case && a.m_status == b.m_status;
    }

private:
    KeychainError(Case kind, int status, QString platformMessage)
        : m_case(kind), m_status(status), m_platformMessage(std::move(platformMessage))
    {
    }

    Case m_case;
    int m_status;
    QString m_platformMessage;
};

} // namespace scrivet
