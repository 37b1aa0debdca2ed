#include "app/PieceTextsFile.h"

#include "app/SideFileJson.h"
#include "core/Json.h"
#include "core/JsonError.h"
#include "core/JsonRead.h"
#include "core/ReferenceDate.h"
#include "core/Uuid.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <algorithm>

namespace scrivet {

namespace {

const QString projectMember = QStringLiteral("projectID");
const QString promptMember = QStringLiteral("promptID");
const QString textMember = QStringLiteral("text");

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(FileError::Kind::read, path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(FileError::Kind::read, path, file.errorString());
    return bytes;
}

} // namespace

PieceTextsFile::PieceTextsFile(const QString &storeFile, Layout layout, FileManager files,
                               std::shared_ptr<const SideFileWrites> writes)
    : m_path(QFileInfo(storeFile).absolutePath() + u'/' + layout.fileName)
    , m_layout(std::move(layout))
    , m_files(std::move(files))
    , m_writes(writes ? std::move(writes) : SideFileWrites::disk(m_files))
{
}

QString PieceTextsFile::temporaryPath() const
{
    return FileManager::temporaryPathFor(m_path);
}

QString PieceTextsFile::reservePath() const
{
    return QFileInfo(m_path).absolutePath() + QStringLiteral("/.") + m_layout.fileName + QStringLiteral(".reserve");
}

bool PieceTextsFile::exists() const
{
    return QFileInfo::exists(m_path) || wholeTemporary();
}

std::optional<QByteArray> PieceTextsFile::wholeTemporary() const
{
    const QFileInfo temporary(temporaryPath());
    if (!temporary.exists())
        return std::nullopt;
    // A write that succeeds leaves no temporary file: one beside the file is
    // of a later write, unless the file was written after it (or at once).
    const QFileInfo file(m_path);
    if (file.exists() && file.lastModified() >= temporary.lastModified())
        return std::nullopt;
    try {
        QByteArray bytes = readWhole(temporaryPath());
        decode(bytes);
        return bytes;
    } catch (const FileError &) {
    } catch (const JsonError &) {
    }
    return std::nullopt;
}

PieceTextsFile::Contents PieceTextsFile::readContents() const
{
    // A write cut between its temporary file and the rename.
    if (const std::optional<QByteArray> bytes = wholeTemporary())
        return decode(*bytes);
    if (QFileInfo::exists(m_path))
        return decode(readWhole(m_path));
    return {};
}

PieceTextsFile::Contents PieceTextsFile::decode(const QByteArray &bytes) const
{
    const QJsonObject object = json::asObject(json::parse(bytes));
    Contents contents;
    const bool hasExtra = !m_layout.extraMember.isEmpty() && object.contains(m_layout.extraMember);
    if (hasExtra)
        contents.extra = object.value(m_layout.extraMember);
    if (!m_layout.timeMember.isEmpty() && object.value(m_layout.timeMember).isDouble())
        contents.takenAt = ReferenceDate::fromSecondsSinceEpoch(object.value(m_layout.timeMember).toDouble());
    contents.skippedSome = object.size() != 1 + (hasExtra ? 1 : 0) + (contents.takenAt ? 1 : 0);
    const QJsonArray items = json::asArray(json::required(object, m_layout.listMember));
    for (const QJsonValue &item : items) {
        const QJsonObject entry = item.toObject();
        const std::optional<QUuid> projectID =
            uuidFromText(json::lenientString(entry, projectMember).value_or(QString()));
        const std::optional<QString> promptText = json::lenientString(entry, promptMember);
        const std::optional<QUuid> promptID = promptText ? uuidFromText(*promptText) : std::nullopt;
        const std::optional<QString> text = json::lenientString(entry, textMember);
        const std::optional<QString> name = json::lenientString(entry, m_layout.nameMember);
        const qsizetype known =
            2 + (entry.contains(promptMember) ? 1 : 0) + (entry.contains(m_layout.nameMember) ? 1 : 0);
        if (!projectID || !text || (entry.contains(promptMember) && !promptID) ||
            (entry.contains(m_layout.nameMember) && !name)) {
            contents.skippedSome = true;
            continue;
        }
        if (entry.size() != known)
            contents.skippedSome = true;
        contents.entries.append(Entry{*projectID, promptID, *text, name.value_or(QString())});
    }
    return contents;
}

QByteArray PieceTextsFile::encode(const QList<Entry> &entries, const Json &extra, const QDateTime &takenAt) const
{
    Json::Array items;
    for (const Entry &entry : entries) {
        Json item = Json::object();
        if (!entry.name.isEmpty())
            item.insert(m_layout.nameMember, entry.name);
        item.insert(projectMember, uuidText(entry.projectID));
        if (entry.promptID)
            item.insert(promptMember, uuidText(*entry.promptID));
        item.insert(textMember, entry.text);
        items.push_back(std::move(item));
    }
    Json document = Json::object();
    document.insert(m_layout.listMember, Json::array(std::move(items)));
    if (!extra.isNull() && !m_layout.extraMember.isEmpty())
        document.insert(m_layout.extraMember, extra);
    if (takenAt.isValid() && !m_layout.timeMember.isEmpty())
        document.insert(m_layout.timeMember, ReferenceDate::secondsSinceEpoch(takenAt));
    return writeJson(document, sidefile::writeOptions);
}

void PieceTextsFile::write(const QList<Entry> &entries, const Json &extra, const QDateTime &takenAt) const
{
    if (entries.isEmpty() && extra.isNull()) {
        m_files.removeItem(m_path);
        m_files.removeItem(temporaryPath());
        return;
    }
    const QByteArray bytes = encode(entries, extra, takenAt);
    try {
        m_writes->writeAtomically(bytes, m_path);
    } catch (const FileError &error) {
        // The room kept, unless only the file, written in a room before,
        // holds the text.
        const bool roomKeptHolds =
            roomKept() >= bytes.size() || QFileInfo(m_path).size() < bytes.size() || !keepsRoom();
        const QString room = roomKeptHolds ? reservePath() : m_path;
        if (!QFileInfo::exists(room))
            throw;
        qWarning("%s",
                 qUtf8Printable(QStringLiteral("[PieceTextsFile] %1; writing the room in %2")
                                    .arg(error.detail(), QFileInfo(room).fileName())));
        writeInRoom(room, bytes);
    }
}

bool PieceTextsFile::keepsRoom() const
{
    QFile file(m_path);
    char last = 0;
    return file.open(QIODevice::ReadOnly) && file.seek(file.size() - 1) && file.getChar(&last) && last == ' ';
}

void PieceTextsFile::writeInRoom(const QString &room, const QByteArray &bytes) const
{
    // The room is the write's own under the temporary file's name: a larger
    // room made meanwhile takes the room's name without taking the text,
    // and a write cut before its rename is read as an atomic one's is.
    // Cut while the file itself is written in place, it loses what the file
    // held.
    m_files.move(room, temporaryPath());
    // The text keeps the whole room, blank after it, for the next write on
    // a disk that is still full.
    const qint64 size = QFileInfo(temporaryPath()).size();
    m_writes->overwrite(temporaryPath(), bytes + QByteArray(std::max<qint64>(size - bytes.size(), 0), ' '));
    m_files.move(temporaryPath(), m_path);
}

void PieceTextsFile::reserveRoom(qint64 size) const
{
    m_writes->reserve(reservePath(), size);
}

qint64 PieceTextsFile::roomKept() const
{
    return QFileInfo(reservePath()).size();
}

QString PieceTextsFile::roomAsidePath() const
{
    return reservePath() + QStringLiteral(".new");
}

QString PieceTextsFile::roomInTheMakingPath() const
{
    return reservePath() + QStringLiteral(".making");
}

void PieceTextsFile::makeRoomAside(qint64 size) const
{
    try {
        m_files.removeItem(roomInTheMakingPath());
        m_writes->reserve(roomInTheMakingPath(), size);
        m_files.move(roomInTheMakingPath(), roomAsidePath());
    } catch (const FileError &) {
        m_files.removeItem(roomInTheMakingPath());
        throw;
    }
}

void PieceTextsFile::takeRoomMadeAside() const
{
    m_files.move(roomAsidePath(), reservePath());
}

void PieceTextsFile::settleRoomLeftAside() const
{
    m_files.removeItem(roomInTheMakingPath());
    // A write in the room cut before its text: a temporary file read in no
    // file's place.
    if (!QFileInfo::exists(reservePath()) && QFileInfo::exists(temporaryPath()) && !exists())
        m_files.move(temporaryPath(), reservePath());
    if (QFileInfo(roomAsidePath()).size() > roomKept())
        takeRoomMadeAside();
    else
        m_files.removeItem(roomAsidePath());
}

bool PieceTextsFile::releaseRoom() const
{
    bool released = false;
    for (const QString &room : {reservePath(), roomAsidePath(), roomInTheMakingPath()}) {
        if (QFileInfo::exists(room)) {
            m_files.removeItem(room);
            released = true;
        }
    }
    return released;
}

void PieceTextsFile::removeKeepingItsRoom() const
{
    // A rename over the room kept asks the disk for no room.
    if (QFileInfo(m_path).size() >= roomKept() && keepsRoom())
        m_files.move(m_path, reservePath());
    write({});
}

QString PieceTextsFile::putAside() const
{
    const bool temporaryRead = wholeTemporary() || !QFileInfo::exists(m_path);
    const QString source = temporaryRead ? temporaryPath() : m_path;
    QString folder = QFileInfo(m_path).absolutePath() + QStringLiteral("/Undecodable");
    try {
        m_files.createFolder(folder);
    } catch (const FileError &error) {
        // Under a name of its own beside the file rather than in its place,
        // where the next write would replace it.
        qWarning("%s", qUtf8Printable(QStringLiteral("[PieceTextsFile] ") + error.detail()));
        folder = QFileInfo(m_path).absolutePath();
    }
    const QString stem = QFileInfo(m_layout.fileName).completeBaseName();
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    QString aside;
    int number = 0;
    do {
        aside = QStringLiteral("%1/%2-%3-%4.json").arg(folder, stem, stamp, QString::number(++number));
    } while (QFileInfo::exists(aside));
    m_files.move(source, aside);
    // The other of the two, older or cut short, holds nothing to keep.
    m_files.removeItem(temporaryRead ? m_path : temporaryPath());
    qWarning("%s", qUtf8Printable(QStringLiteral("[PieceTextsFile] kept %1 aside at %2").arg(source, aside)));
    return aside;
}

} // namespace scrivet
