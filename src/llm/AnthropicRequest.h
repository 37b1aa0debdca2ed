#pragma once

#include "core/Json.h"
#include "llm/AnthropicContentBlock.h"
#include "llm/AnthropicMessage.h"
#include "llm/JSONValue.h"

#include <QByteArray>
#include <QStringList>
#include <optional>
#include <vector>

namespace scrivet {

// One Messages API request. Model, token limit, system blocks and messages
// are fixed when it is built; the other fields may be adjusted afterwards.
// `betas` travel in a header and `timeout` bounds the transfer: neither is
// part of the JSON body.
class AnthropicRequest {
public:
    struct Thinking {
        QString type;
        friend bool operator==(const Thinking &, const Thinking &) = default;
    };

    struct OutputConfig {
        struct Format {
            QString type;
            JSONValue schema;
            friend bool operator==(const Format &, const Format &) = default;
        };
        std::optional<QString> effort;
        std::optional<Format> format;
        friend bool operator==(const OutputConfig &, const OutputConfig &) = default;
    };

    AnthropicRequest(QString model, qint64 maxTokens, std::optional<std::vector<AnthropicContentBlock>> system,
                     std::vector<AnthropicMessage> messages);

    const QString &model() const { return m_model; }
    qint64 maxTokens() const { return m_maxTokens; }
    const std::optional<std::vector<AnthropicContentBlock>> &system() const { return m_system; }
    const std::vector<AnthropicMessage> &messages() const { return m_messages; }

    bool stream = false;
    std::optional<Thinking> thinking;
    std::optional<OutputConfig> outputConfig;
    std::optional<QString> fallbacks;
    QStringList betas;
    std::optional<double> timeout;

    friend bool operator==(const AnthropicRequest &, const AnthropicRequest &) = default;

    // Members in declaration order; throws JsonError for a schema number that
    // is not finite.
    Json toJson() const;
    QByteArray encoded() const;
    // The decoded request has no betas and no timeout.
    static AnthropicRequest fromJson(const QJsonValue &value);

private:
    QString m_model;
    qint64 m_maxTokens;
    std::optional<std::vector<AnthropicContentBlock>> m_system;
    std::vector<AnthropicMessage> m_messages;
};

} // namespace scrivet
