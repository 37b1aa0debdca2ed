/*
 * Writes one log line each for a streamed call's response, close and error, as key=value text that
 * carries the call's purpose.
 */
#include "llm/LLMDiagnostics.h"

#include "core/Logging.h"

namespace scrivet::LLMDiagnostics {

void logLLMStreamResponse(int status, const QString &purpose)
{
    qCInfo(lcDiscoveryDiag).noquote()
        << QStringLiteral("llmStreamResponse status=%1 purpose=%2").arg(QString::number(status), purpose);
}

void logLLMStreamClosed(const QString &purpose, qint64 rawEvents, qint64 decodedEvents)
{
    // Filling all placeholders in one arg() call keeps a "%2" inside the purpose from being
    // replaced.
    qCInfo(lcDiscoveryDiag).noquote() << QStringLiteral("llmStreamClosed purpose=%1 rawEvents=%2 decodedEvents=%3")
                                             .arg(purpose, QString::number(rawEvents), QString::number(decodedEvents));
}

void logLLMStreamError(const QString &purpose, const QString &error)
{
    qCCritical(lcDiscoveryDiag).noquote() << QStringLiteral("llmStreamError purpose=%1 error=%2").arg(purpose, error);
}

} // namespace scrivet::LLMDiagnostics
