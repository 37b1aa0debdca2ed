#pragma once

#include <QString>

namespace scrivet::detail {

// A UTF-8 text file compiled into the program, without the one line break
// that ends the file. A missing resource is a build fault: it stops the
// program with a message naming the path.
QString resourceText(const QString &path);

} // namespace scrivet::detail
