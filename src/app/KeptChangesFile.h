#pragma once

#include "app/FileManager.h"
#include "app/SideFileWrites.h"
#include "core/Json.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

namespace scrivet {

namespace detail {
struct KeptChangesScan;
}

// A side file beside the store that keeps changes of the writer's the store
// has not taken: texts per piece and prompt, each under a name saying what it
// is (a field, a kind of text), and what its owner keeps beside them (other
// changes, when they were taken), as JSON: an object whose one member lists
// the entries. The file holds copies of that JSON, each behind a header
// with its sequence number (after the highest, 0 again), its length and a
// checksum, so that a copy cut short is never read as whole; the newest
// whole copy that decodes is read. Written atomically (the hidden temporary
// file beside it, then a rename), which leaves one copy; the temporary file
// of a write cut before its rename holds a copy too, which the next write
// first takes into the file's place. On a full disk the file is
// a room of two halves, each written in place with the next copy in turn,
// so the last whole copy stays while the next is written. A file of an
// earlier build is its JSON alone (blank after it when it kept a room).
// A file that can be read only in part, or not at all, is put aside whole
// rather than replaced.
class KeptChangesFile {
public:
    struct Entry {
        QUuid projectID;
        std::optional<QUuid> promptID;
        QString text;
        // What the text is; empty for an entry without a name.
        QString name = {};
        // When the entry was taken, where it was taken before the others
        // in the file; none when it was taken with them.
        std::optional<QDateTime> takenAt = {};

        friend bool operator==(const Entry &, const Entry &) = default;
    };

    // How a file lays out its entries.
    struct Layout {
        // The file's name beside the store: "unsent-text.json".
        QString fileName;
        // The member of the file's object that lists the entries.
        QString listMember;
        // The member of an entry that holds its name.
        QString nameMember;
        // A member beside the list that the file's owner reads itself; none
        // when empty.
        QString extraMember = {};
        // A member beside the list that holds when the entries were taken,
        // in seconds since the reference date as the store keeps its times,
        // and the member of an entry taken at another time that holds its
        // own; none when empty.
        QString timeMember = {};
        // A member beside the list that counts the changes a write on a full
        // disk left out, as no room held them; none when empty.
        QString leftOutMember = {};
    };

    struct Contents {
        QList<Entry> entries;
        // Entries or members that this build cannot read were skipped, or a
        // newer copy that does not decode, so writing the entries back would
        // lose them.
        bool skippedSome = false;
        // The layout's extra member; undefined when the file has none.
        QJsonValue extra = QJsonValue(QJsonValue::Undefined);
        // When the entries were taken; none when the file does not say (an
        // earlier build's file).
        std::optional<QDateTime> takenAt;
        // How many changes the write left out, as no room held them.
        qint64 leftOut = 0;
        // The file the entries were read from (the file or its temporary
        // file); empty when there was none.
        QString readFrom;
        // A copy written after the one read, or where none was read, was
        // cut before it was whole: what it held is lost.
        bool newestTorn = false;
    };

    KeptChangesFile(const QString &storeFile, Layout layout, FileManager files = FileManager(),
                    std::shared_ptr<const SideFileWrites> writes = nullptr);

    const QString &path() const { return m_path; }
    const FileManager &files() const { return m_files; }
    const SideFileWrites &writes() const { return *m_writes; }
    // The hidden temporary file of the atomic write.
    QString temporaryPath() const;
    // The file there, or a temporary file that holds a whole copy.
    bool exists() const;

    // The entries of the newest whole copy that decodes, each copy read up
    // to its end; none without the file. An entry without a piece's id or a
    // text is skipped. Throws FileError when the file cannot be read and
    // JsonError when it is no such file or holds no whole copy that decodes.
    Contents readContents() const;
    // The entries alone. Throws as readContents.
    QList<Entry> read() const { return readContents().entries; }
    // Replaces the file with a copy of the entries, the layout's extra member
    // (left out when null), the time they were taken (left out when invalid)
    // and the count of changes left out (when any); no entries and no extra
    // member remove it (and its temporary file). When the disk has no room
    // for it, the copy goes into the half of the file's room that does not
    // hold the newest whole copy, written up to its end; a file that is no
    // room takes the room reserved beside it, the copy in its first half,
    // which then takes the file's name. Throws FileError, also when no room
    // holds the copy. Gives the bytes of the copy (none for a removal).
    qint64 write(const QList<Entry> &entries, const Json &extra = Json(), const QDateTime &takenAt = {},
                 qint64 leftOut = 0) const;
    // The bytes of the copy write() makes of the same.
    qint64 sizeOfCopy(const QList<Entry> &entries, const Json &extra = Json(), const QDateTime &takenAt = {},
                      qint64 leftOut = 0) const;
    // The bytes of the largest copy that a write on a disk without room for
    // it holds now: the half of the file's room that does not hold its
    // newest whole copy, or half the room kept, whichever is larger.
    qint64 roomForACopy() const;

    // The hidden file of room kept for the file on a full disk.
    QString reservePath() const;
    // Keeps `size` bytes of room beside the file, made now while the disk has
    // it. Throws FileError.
    void reserveRoom(qint64 size) const;
    // The room kept now; none without it.
    qint64 roomKept() const;
    // Larger room made apart from the room kept, which stays in use
    // meanwhile: `makeRoomAside` touches only the hidden files of room in
    // the making, whose whole room alone takes the name `roomAsidePath` (it
    // may run on a worker; on failure it leaves nothing), and
    // `takeRoomMadeAside` puts it in the place of the room kept. Both throw
    // FileError.
    QString roomAsidePath() const;
    void makeRoomAside(qint64 size) const;
    void takeRoomMadeAside() const;
    // What an earlier process left: the room of a write in it cut before
    // its copy was whole (a temporary file not read, and not an earlier
    // build's), when no room is kept, takes the place of the room kept;
    // so does a whole room made aside when larger; room cut short in the
    // making, or no larger, is given back. Throws FileError.
    void settleRoomLeftAside() const;
    // Gives the disk back the room kept and any room in the making; true when
    // there was some. Throws FileError.
    bool releaseRoom() const;
    // Removes the file as write({}) does, but a file written in a room
    // becomes the room kept when it is at least as large, or none is kept:
    // its blocks stay given for the next write on a full disk. Throws
    // FileError.
    void removeKeepingItsRoom() const;

    // Keeps the file (or the temporary file read in its place) in the folder
    // "Undecodable" beside the store too (beside the file when that folder
    // cannot be made): a hard link under a name of its own, or the name a
    // link made earlier has there. Gives the path it is kept at; the other
    // of the two is kept there too while it holds a whole copy. Both stay in
    // their place, where a copy written next takes the place of the one read
    // (a write never changes the bytes of a file kept so). The one read is
    // `readFrom` when given (Contents::readFrom). Throws FileError.
    QString linkAside(const QString &readFrom = {}) const;
    // As linkAside, then removes the two from their place (the other also
    // when it holds no whole copy): at no moment is the text in neither
    // place. One that takes no second name (a folder) is moved there.
    // Throws FileError.
    QString putAside(const QString &readFrom = {}) const;

private:
    using Scan = detail::KeptChangesScan;

    Contents decode(const QByteArray &bytes) const;
    QByteArray encode(const QList<Entry> &entries, const Json &extra, const QDateTime &takenAt, qint64 leftOut) const;
    // The copies in the file and its temporary file, each read up to its
    // end. Throws FileError.
    Scan scan() const;
    // As scan(), none when the file cannot be read.
    Scan scanToWrite() const;
    // A file written in a room takes the place of the room kept when it is
    // at least as large, or none is kept. Throws FileError.
    void keepTheFilesRoom() const;
    // linkAside, and putAside when `outOfPlace`.
    QString keepAside(const QString &readFrom, bool outOfPlace) const;
    // Keeps the file at `path` in `folder` as linkAside says, removing it
    // from `path` when `outOfPlace`, and gives where. Throws FileError.
    QString keepIn(const QString &path, const QString &folder, bool outOfPlace) const;
    // Whether the file is a room of two halves, written in the room kept.
    bool isRoom() const;
    // Writes the copy on a disk without room for a new file, as write()
    // says, or throws `failure`.
    void writeInRoom(const Scan &found, const QByteArray &copy, const FileError &failure) const;
    // The hidden file of room until it is whole.
    QString roomInTheMakingPath() const;

    QString m_path;
    Layout m_layout;
    FileManager m_files;
    std::shared_ptr<const SideFileWrites> m_writes;
};

} // namespace scrivet
