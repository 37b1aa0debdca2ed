#pragma once

#include <QObject>

class QNetworkAccessManager;

namespace scrivet {

// The HTTP session for model calls: follows the system's proxy settings
// (loopback addresses always go direct).
QNetworkAccessManager *makeModelSession(QObject *parent);

} // namespace scrivet
