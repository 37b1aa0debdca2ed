#pragma once

#include <QDateTime>
#include <QString>

namespace scrivet {

// A date relative to now in abbreviated English units, the largest whole unit
// first: "12 sec. ago", "5 min. ago", "2 hr. ago", "1 day ago", "3 wk. ago",
// "2 mo. ago", "1 yr. ago"; a date after now reads "in 2 hr.".
QString abbreviatedRelativeDate(const QDateTime &date, const QDateTime &now);

} // namespace scrivet
