#pragma once

#include <QString>

namespace scrivet {

// A keyring operation that failed. `unhandled` carries the keyring's status
// code and, when it gave one, its own message.
class KeychainError {
public:
    enum class Kind { unhandled, decodeFailed };

    static KeychainError unhandled(int status, QString platformMessage = {})
    {
        return {Kind::unhandled, status, std::move(platformMessage)};
    }
    static KeychainError decodeFailed() { return {Kind::decodeFailed, 0, {}}; }

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    // The sentence a screen shows.
    QString description() const;
    // For the log: the kind's name and its values, the keyring's message
    // quoted: `unhandled(-25300, "No such secret")`.
    QString detail() const;

    // Same case and status; the message plays no part.
    friend bool operator==(const KeychainError &a, const KeychainError &b)
    {
        return a.m_kind == b.m_kind && a.m_status == b.m_status;
    }

private:
    KeychainError(Kind kind, int status, QString platformMessage)
        : m_kind(kind)
        , m_status(status)
        , m_platformMessage(std::move(platformMessage))
    {
    }

    Kind m_kind;
    int m_status;
    QString m_platformMessage;
};

} // namespace scrivet
