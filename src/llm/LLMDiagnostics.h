#pragma once

#include <QString>

// Diagnostic lines of streamed model calls, in the discovery-diag category:
// the response and the close at the info level, the error at the critical.
namespace scrivet::LLMDiagnostics {

void logLLMStreamResponse(int status, const QString &purpose);
void logLLMStreamClosed(const QString &purpose, qint64 rawEvents, qint64 decodedEvents);
void logLLMStreamError(const QString &purpose, const QString &error);

} // namespace scrivet::LLMDiagnostics
