#pragma once

#include "app/UnsavedChangesFile.h"

#include <optional>

namespace scrivet {

// The file beside the store of the changes a quit could not save, read only
// in part or not at all: what this build cannot read of it is the writer's
// too. It stays where it was read, where the next launch reads it, until a
// save or a copy written in its place holds what came back from it, and only
// then goes aside into the folder "Undecodable": a hard link there first,
// then its removal, so that at no moment is its text in neither place. A
// process that ends at any step leaves it where it is read, and a link made
// earlier is taken up again: it is told and brought back once. Any thread;
// logs every failure.
class FileToPutAside {
public:
    // The file `readFrom` (Contents::readFrom; empty for one that could not
    // be read at all).
    FileToPutAside(UnsavedChangesFile file, QString readFrom);

    // Where it stays until it goes aside.
    QString place() const;
    // Before a copy is written in its place: keeps it in the folder too, and
    // gives where; none when it cannot be kept there.
    std::optional<QString> keepBeforeACopy();
    // Once a save holds what came back from it: puts it aside, unless a copy
    // has taken its place since it was kept in the folder. Gives where it is
    // kept; its place when it could not go.
    QString putAside() const;

private:
    UnsavedChangesFile m_file;
    QString m_readFrom;
    // Where keepBeforeACopy kept it.
    std::optional<QString> m_keptAt;
};

} // namespace scrivet
