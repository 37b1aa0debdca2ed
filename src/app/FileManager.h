#pragma once

#include "app/FileError.h"

#include <QByteArray>
#include <QString>

namespace scrivet {

// The file operations of the application folders and the side stores. It
// names the folder that holds the user's application data (by default the
// generic data location, ~/.local/share; tests give a folder of their own)
// and reports every failure as a thrown FileError.
//
// Folders and files it creates are the user's own: folders with mode 0700,
// files with mode 0600.
class FileManager {
public:
    // The user's data location.
    FileManager();
    // Another folder in place of the user's data location.
    explicit FileManager(QString dataLocation);

    const QString &dataLocation() const { return m_dataLocation; }

    // Creates the folder with its missing parents; an existing folder is
    // reused as it is.
    void createFolder(const QString &path) const;

    // Who may read a file written here: its owner only (mode 0600), or as
    // the user's file-creation mask allows (a document the writer keeps).
    enum class Access { ownerOnly, asUmaskAllows };

    // Writes the bytes to the hidden temporary file beside the destination
    // (temporaryPathFor), flushes it to disk and renames it over the
    // destination, so a reader sees the old file or the new one, never a
    // part. A failure leaves no temporary file and the destination as it
    // was; a temporary left by a write that was killed has the same name,
    // so the next write to the destination takes it over.
    void writeAtomically(const QByteArray &bytes, const QString &destination, Access access = Access::ownerOnly) const;

    // Copies a file to a destination that must not exist yet, flushed to disk.
    void copyFile(const QString &source, const QString &destination) const;

    // Renames a file or folder within one file system.
    void move(const QString &source, const QString &destination) const;
    // Gives the file at `existing` the further name `name`, which must not
    // be taken yet: a hard link, one file under both names until either
    // goes. Asks the disk for no room but the folder's entry.
    void link(const QString &existing, const QString &name) const;
    // Whether the two paths name the same file (one of them a link of the
    // other); false when either is missing.
    static bool isSameFile(const QString &one, const QString &other);
    // Whether the file at `path` has another name too (a hard link): a write
    // into it reaches what is kept under that name.
    static bool hasOtherNames(const QString &path);

    // Removes a file, or a folder with everything in it. Nothing at the path
    // is fine.
    void removeItem(const QString &path) const;

    // Gives the folder `name` in the system's temporary folder, closed to
    // every other user: made with mode 0700 when missing; an existing one
    // must be a real folder owned by the current user and is closed to
    // others when it is not already.
    QString ownerOnlyTemporaryFolder(const QString &name) const;

    // The name of the hidden temporary file that writeAtomically uses:
    // "." + name + ".tmp", or, for a name too long to take five more bytes,
    // "." + a digest of the name + ".tmp".
    static QString temporaryPathFor(const QString &destination);

private:
    QString m_dataLocation;
};

} // namespace scrivet
