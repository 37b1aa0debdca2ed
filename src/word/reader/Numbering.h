#pragma once

#include <QHash>
#include <QString>

namespace scrivet {

// The list numbering of "word/numbering.xml": which abstract numbering each
// numbering instance uses, and the number format of each abstract level.
struct Numbering {
    // Numbering id → abstract numbering id.
    QHash<QString, QString> instances;
    // Abstract numbering id → level → format name ("decimal", "bullet", …).
    QHash<QString, QHash<int, QString>> formats;
    bool operator==(const Numbering &) const = default;
};

} // namespace scrivet
