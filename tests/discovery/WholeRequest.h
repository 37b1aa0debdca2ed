#pragma once

// Shared checks of the discovery engine's whole (not streamed) requests and
// the diagnostic lines they write.

#include "llm/AnthropicRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStringList>

namespace scrivet::testing {

// The JSON body of a one-message request under a cached system prompt.
inline QJsonObject wholeRequestBody(qint64 maxTokens, const QString &system, const QString &userText)
{
    const QJsonObject cache{{QStringLiteral("type"), QStringLiteral("ephemeral")}};
    return {
        {QStringLiteral("model"), QStringLiteral("claude-opus-4-7")},
        {QStringLiteral("max_tokens"), maxTokens},
        {QStringLiteral("system"),
         QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                {QStringLiteral("text"), system},
                                {QStringLiteral("cache_control"), cache}}}},
        {QStringLiteral("messages"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                {QStringLiteral("content"),
                                 QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                        {QStringLiteral("text"), userText}}}}}}},
        {QStringLiteral("stream"), false},
    };
}

inline QJsonObject bodyOf(const AnthropicRequest &request)
{
    return QJsonDocument::fromJson(request.encoded()).object();
}

// A whole reply of the Messages API holding these text blocks, in order.
inline QByteArray replyWithBlocks(const QStringList &texts)
{
    QJsonArray content;
    for (const QString &text : texts)
        content.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}});
    return QJsonDocument(QJsonObject{{QStringLiteral("id"), QStringLiteral("msg_1")},
                                     {QStringLiteral("type"), QStringLiteral("message")},
                                     {QStringLiteral("role"), QStringLiteral("assistant")},
                                     {QStringLiteral("model"), QStringLiteral("claude-opus-4-7")},
                                     {QStringLiteral("content"), content},
                                     {QStringLiteral("stop_reason"), QStringLiteral("end_turn")}})
        .toJson(QJsonDocument::Compact);
}

// The discovery-diag lines written while `write` runs, its info lines asked
// for by the logging rules.
namespace detail {
inline QStringList &capturedLines()
{
    static QStringList lines;
    return lines;
}
inline void captureLine(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    if (QByteArrayView(context.category) == "scrivet.concept.discovery-diag")
        capturedLines().append(text);
}
} // namespace detail

template <typename Write>
QStringList discoveryLogOf(Write write)
{
    detail::capturedLines().clear();
    QLoggingCategory::setFilterRules(QStringLiteral("scrivet.concept.discovery-diag.info=true"));
    const QtMessageHandler previous = qInstallMessageHandler(detail::captureLine);
    write();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    return detail::capturedLines();
}

} // namespace scrivet::testing
