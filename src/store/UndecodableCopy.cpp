// The one file write of the store: copies of stored bytes that no longer
// decode, kept before a typed view replaces them.

#include "store/Context.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace scrivet::store {

// Returns the path of the finished copy, or an empty string when the folder or the file could not
// be made, so the caller can tell whether the bytes were kept.
QString Context::preserveUndecodable(const QString &label, const QByteArray &bytes)
{
    QDir folder = QFileInfo(path()).absoluteDir();
    if (!folder.mkpath(QStringLiteral("Undecodable")) || !folder.cd(QStringLiteral("Undecodable"))) {
        qWarning("[Store] Could not make a folder for undecodable data beside %s.", qPrintable(path()));
        return {};
    }
    // Replacing path separators and spaces keeps the copy inside the folder: "a/b c" becomes
    // "a_b_c".
    QString safe;
    for (QChar c : label)
        safe.append(c.isLetterOrNumber() || c == u'-' || c == u'.' ? c : u'_');
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    QString name;
    int number = 0;
    // Copies of one label within the same second get the numbers 1, 2 and so on.
    do {
        name = folder.filePath(QStringLiteral("%1-%2-%3.json").arg(safe, stamp, QString::number(++number)));
    } while (QFile::exists(name));
    QFile file(name);
    // NewOnly fails on an existing file, so one created since the check above is not overwritten.
    if (!file.open(QIODevice::NewOnly)) {
        qWarning("[Store] Could not keep the undecodable %s at %s.", qPrintable(label), qPrintable(name));
        return {};
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        qWarning("[Store] Could not keep the undecodable %s at %s.", qPrintable(label), qPrintable(name));
        file.remove();
        return {};
    }
    qWarning("[Store] Kept a copy of the undecodable %s at %s.", qPrintable(label), qPrintable(name));
    return name;
}

} // namespace scrivet::store
