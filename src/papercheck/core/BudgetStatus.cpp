/*
 * Maps each budget status to a fixed string spelled like its enumerator, with a null string for a
 * value outside the enumeration.
 */
#include "papercheck/core/BudgetStatus.h"

namespace scrivet::PaperCheck {

QString BudgetStatus::rawValue(Status status)
{
    switch (status) {
    case Status::under: return QStringLiteral("under");
    case Status::within: return QStringLiteral("within");
    case Status::over: return QStringLiteral("over");
    case Status::notFound: return QStringLiteral("notFound");
    }
    return {};
}

} // namespace scrivet::PaperCheck
