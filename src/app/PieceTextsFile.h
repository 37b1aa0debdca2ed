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

// A side file beside the store that keeps texts of the writer's per piece and
// prompt, each under a name saying what it is (a field, a kind of text), as
// JSON: an object whose one member lists the entries. Written atomically
// (the hidden temporary file beside it, then a rename); the file of a write
// cut before its rename is read from that temporary file, also in place of
// an older file. A file that can be
// read only in part, or not at all, is put aside whole rather than replaced.
class PieceTextsFile {
public:
    struct Entry {
        QUuid projectID;
        std::optional<QUuid> promptID;
        QString text;
        // What the text is; empty for an entry without a name.
        QString name;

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
        // in seconds since the reference date as the store keeps its times;
        // none when empty.
        QString timeMember = {};
    };

    struct Contents {
        QList<Entry> entries;
        // Entries or members that this build cannot read were skipped, so
        // writing the entries back would lose them.
        bool skippedSome = false;
        // The layout's extra member; undefined when the file has none.
        QJsonValue extra = QJsonValue(QJsonValue::Undefined);
        // When the entries were taken; none when the file does not say (an
        // earlier build's file).
        std::optional<QDateTime> takenAt;
    };

    PieceTextsFile(const QString &storeFile, Layout layout, FileManager files = FileManager(),
                   std::shared_ptr<const SideFileWrites> writes = nullptr);

    const QString &path() const { return m_path; }
    const FileManager &files() const { return m_files; }
    const SideFileWrites &writes() const { return *m_writes; }
    // The hidden temporary file of the atomic write.
    QString temporaryPath() const;
    // The file there, or a temporary file that decodes whole.
    bool exists() const;

    // The entries kept; none without the file. An entry without a piece's id
    // or a text is skipped. Throws FileError when the file cannot be read and
    // JsonError when it is no such file.
    Contents readContents() const;
    // The entries alone. Throws as readContents.
    QList<Entry> read() const { return readContents().entries; }
    // Replaces the file with the entries, the layout's extra member (left
    // out when null) and the time they were taken (left out when invalid);
    // no entries and no extra member remove it (and its temporary file).
    // When the disk has no room for it, the room reserved beside it is
    // written in place, blank after the text, and takes the file's name: the
    // file keeps that room for the next such write, made in it in place
    // when no room reserved holds the text. Throws FileError.
    void write(const QList<Entry> &entries, const Json &extra = Json(), const QDateTime &takenAt = {}) const;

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
    // its text, when no room is kept, takes the place of the room kept;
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

    // Moves the file (or the temporary file read in its place) into the
    // folder "Undecodable" beside the store, under a name of its own (beside
    // the file when that folder cannot be made), and gives the path it is
    // kept at. Throws FileError.
    QString putAside() const;

private:
    Contents decode(const QByteArray &bytes) const;
    QByteArray encode(const QList<Entry> &entries, const Json &extra, const QDateTime &takenAt) const;
    // The temporary file read in place of the file when it decodes whole
    // and the file is absent or older; none otherwise.
    std::optional<QByteArray> wholeTemporary() const;
    // Whether the file was written in a room and keeps it: blank after its
    // text.
    bool keepsRoom() const;
    // Writes the bytes into `room`, the room kept or the file, which then
    // takes the file's name.
    void writeInRoom(const QString &room, const QByteArray &bytes) const;
    // The hidden file of room until it is whole.
    QString roomInTheMakingPath() const;

    QString m_path;
    Layout m_layout;
    FileManager m_files;
    std::shared_ptr<const SideFileWrites> m_writes;
};

} // namespace scrivet
