#pragma once

#include "app/FileManager.h"

#include <QString>

namespace scrivet {

// The application folder "Scrivet Dazu" in the user's data location, and
// one folder inside it per kind of data. Each call creates the folder with
// its missing parents and throws the file manager's FileError when it cannot.
QString appSupportRoot(const FileManager &files = FileManager());
QString appSubdirectory(const QString &name, const FileManager &files = FileManager());

// "store": the store file "scrivet.store" and its companion files.
QString storeDirectory(const FileManager &files = FileManager());
// "transcripts": the interview transcript files.
QString transcriptsDirectory(const FileManager &files = FileManager());
// "critiques": the critique record files.
QString critiquesDirectory(const FileManager &files = FileManager());

inline constexpr char appFolderName[] = "Scrivet Dazu";

} // namespace scrivet
