#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace scrivet {

// The body of a failed Messages API call.
struct AnthropicErrorPayload {
    struct AnthropicErrorBody {
        QString type;
        QString message;
        friend bool operator==(const AnthropicErrorBody &, const AnthropicErrorBody &) = default;
    };

    QString type;
    AnthropicErrorBody error;

    friend bool operator==(const AnthropicErrorPayload &, const AnthropicErrorPayload &) = default;
    // Absent when the body lacks any of the four keys.
    static std::optional<AnthropicErrorPayload> decode(QByteArrayView body);
};

} // namespace scrivet
