#pragma once

#include "core/Json.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace scrivet {

// One block of a message or of the system prompt. Blocks the system builds
// are of type "text"; a reply block of another kind decodes with empty text.
struct AnthropicContentBlock {
    struct CacheControl {
        QString type;
        std::optional<QString> ttl;

        friend bool operator==(const CacheControl &, const CacheControl &) = default;
        Json toJson() const;
        static CacheControl fromJson(const QJsonValue &value);
    };

    QString type;
    QString text;
    std::optional<CacheControl> cacheControl;

    static AnthropicContentBlock textBlock(QString text, std::optional<CacheControl> cacheControl = std::nullopt)
    {
        return {QStringLiteral("text"), std::move(text), std::move(cacheControl)};
    }

    friend bool operator==(const AnthropicContentBlock &, const AnthropicContentBlock &) = default;
    Json toJson() const;
    static AnthropicContentBlock fromJson(const QJsonValue &value);
};

} // namespace scrivet
