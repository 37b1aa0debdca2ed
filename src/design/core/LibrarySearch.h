#pragma once

#include "design/core/LibrarySearchScope.h"

#include <QList>
#include <QString>

namespace scrivet {

class Project;

// The library's search: a query matches a text when it occurs in it ignoring
// letter case and diacritics ("resume" finds "Résumé"). No index; each call
// searches afresh, cheapest fields first, and stops at the first hit.
namespace LibrarySearch {

// The projects that match the trimmed query, in the given order; all of them
// for a blank query.
QList<Project *> filter(const QList<Project *> &projects, const QString &query, LibrarySearchScope scope);
bool matches(const Project &project, const QString &query, LibrarySearchScope scope);

} // namespace LibrarySearch

} // namespace scrivet
