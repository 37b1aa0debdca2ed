/*
 * Builds a network manager that asks a proxy factory, query by query, whether to go direct or
 * follow the system settings.
 */
#include "llm/ModelSession.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>

namespace scrivet {

namespace {

class SystemProxyFactory final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        if (host == u"localhost" || QHostAddress(host).isLoopback())
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

} // namespace

QNetworkAccessManager *makeModelSession(QObject *parent)
{
    auto *session = new QNetworkAccessManager(parent);
    session->setProxyFactory(new SystemProxyFactory);
    return session;
}

} // namespace scrivet
