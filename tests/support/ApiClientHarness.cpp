#include "ApiClientHarness.h"

#include "llm/LLMTransport.h"

#include <QNetworkProxy>

namespace scrivet {

ApiClientHarness::ApiClientHarness(std::optional<QString> key)
    : client(server.baseURL(), &session, KeychainService(secrets, service, account, legacyService), std::nullopt,
             waits.wait(), preferences)
{
    session.setProxy(QNetworkProxy::NoProxy);
    preferences.setValue(QString::fromLatin1(llmTransportPreferenceKey), rawValue(LLMTransport::api));
    if (key)
        secrets->write(service, account, key->toUtf8());
}

} // namespace scrivet
