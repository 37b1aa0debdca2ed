#pragma once

#include <QLoggingCategory>

// Diagnostic categories, "scrivet.<room>.<concern>". Store, backup and
// writing-backup code writes plain bracketed lines through qWarning/qInfo.
Q_DECLARE_LOGGING_CATEGORY(lcParagraphDiag)
Q_DECLARE_LOGGING_CATEGORY(lcRescue)
Q_DECLARE_LOGGING_CATEGORY(lcDiscoveryDiag)
Q_DECLARE_LOGGING_CATEGORY(lcCritiqueTiming)
