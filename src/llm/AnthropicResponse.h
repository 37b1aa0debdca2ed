#pragma once

#include "llm/AnthropicContentBlock.h"

#include <QJsonValue>
#include <QString>
#include <optional>
#include <vector>

namespace scrivet {

// One whole reply of the model.
struct AnthropicResponse {
    struct Usage {
        qint64 inputTokens = 0;
        qint64 outputTokens = 0;
        std::optional<qint64> cacheCreationInputTokens;
        std::optional<qint64> cacheReadInputTokens;

        friend bool operator==(const Usage &, const Usage &) = default;
        static Usage fromJson(const QJsonValue &value);
    };

    QString id;
    QString type;
    QString role;
    QString model;
    std::vector<AnthropicContentBlock> content;
    std::optional<QString> stopReason;
    std::optional<QString> stopSequence;
    std::optional<Usage> usage;

    // The text blocks joined with nothing between them; other blocks are
    // left out.
    QString text() const;

    friend bool operator==(const AnthropicResponse &, const AnthropicResponse &) = default;
    // Throws JsonError when a required key is missing or of the wrong type.
    static AnthropicResponse fromJson(const QJsonValue &value);
};

} // namespace scrivet
