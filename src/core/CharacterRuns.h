#pragma once

#include <QStringList>
#include <QStringView>

namespace scrivet::text {

// The maximal runs of `text` whose characters all satisfy `belongs`, in
// order: runs(u"ab1cd", isLetter) gives "ab", "cd".
template <typename Predicate>
QStringList runs(QStringView text, Predicate belongs)
{
    QStringList found;
    QString current;
    for (const QChar c : text) {
        if (belongs(c)) {
            current.append(c);
        } else if (!current.isEmpty()) {
            found.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        found.append(current);
    return found;
}

} // namespace scrivet::text
