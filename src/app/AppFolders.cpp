/*
 * Builds the paths of the application's data folders and creates them on the way. The three named
 * getters go through appSubdirectory(), which calls appSupportRoot() first, so a parent exists
 * before its child is made.
 */
#include "app/AppFolders.h"

namespace scrivet {

QString appSupportRoot(const FileManager &files)
{
    files.createFolder(files.dataLocation());
    const QString root = files.dataLocation() + u'/' + QLatin1StringView(appFolderName);
    files.createFolder(root);
    return root;
}

QString appSubdirectory(const QString &name, const FileManager &files)
{
    const QString folder = appSupportRoot(files) + u'/' + name;
    files.createFolder(folder);
    return folder;
}

QString storeDirectory(const FileManager &files)
{
    return appSubdirectory(QStringLiteral("store"), files);
}

QString transcriptsDirectory(const FileManager &files)
{
    return appSubdirectory(QStringLiteral("transcripts"), files);
}

QString critiquesDirectory(const FileManager &files)
{
    return appSubdirectory(QStringLiteral("critiques"), files);
}

} // namespace scrivet
