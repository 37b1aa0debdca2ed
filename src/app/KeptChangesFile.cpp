#include "app/KeptChangesFile.h"

#include "app/KeptChangesFile_p.h"
#include "app/SideFileJson.h"
#include "core/Json.h"
#include "core/JsonError.h"
#include "core/JsonRead.h"
#include "core/ReferenceDate.h"
#include "core/Uuid.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <algorithm>
#include <cctype>
#include <limits>
#include <utility>
#include <zlib.h>

namespace scrivet {

namespace {

const QString projectMember = QStringLiteral("projectID");
const QString promptMember = QStringLiteral("promptID");
const QString textMember = QStringLiteral("text");

// A copy's header: the mark, then its sequence number and the length of its
// JSON in hex digits, then the checksum of all that and the JSON, at a fixed
// width.
constexpr QByteArrayView copyMark = "scrivet copy 1 ";
constexpr qsizetype numberDigits = 16;
constexpr qsizetype checkDigits = 8;
constexpr qsizetype checkedHeader = copyMark.size() + 2 * (numberDigits + 1);
constexpr qsizetype headerSize = checkedHeader + checkDigits + 1;

quint32 checksum(QByteArrayView header, QByteArrayView json)
{
    uLong check = ::crc32_z(0, nullptr, 0);
    check = ::crc32_z(check, reinterpret_cast<const Bytef *>(header.data()), static_cast<size_t>(header.size()));
    return static_cast<quint32>(
        ::crc32_z(check, reinterpret_cast<const Bytef *>(json.data()), static_cast<size_t>(json.size())));
}

QByteArray hexDigits(quint64 value, qsizetype digits)
{
    return QByteArray::number(value, 16).rightJustified(digits, '0');
}

struct Header {
    quint64 sequence = 0;
    qint64 length = 0;
    quint32 check = 0;
};

std::optional<quint64> hexNumber(QByteArrayView digits)
{
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok, 16);
    return ok && std::ranges::all_of(digits, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })
        ? std::optional(value)
        : std::nullopt;
}

std::optional<Header> headerOf(QByteArrayView bytes)
{
    if (bytes.size() != headerSize || !bytes.startsWith(copyMark) || bytes.at(checkedHeader - 1) != ' ' ||
        bytes.at(copyMark.size() + numberDigits) != ' ' || bytes.back() != '\n')
        return std::nullopt;
    const std::optional<quint64> sequence = hexNumber(bytes.sliced(copyMark.size(), numberDigits));
    const std::optional<quint64> length = hexNumber(bytes.sliced(copyMark.size() + numberDigits + 1, numberDigits));
    const std::optional<quint64> check = hexNumber(bytes.sliced(checkedHeader, checkDigits));
    if (!sequence || !length || !check || *length > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return Header{*sequence, static_cast<qint64>(*length), static_cast<quint32>(*check)};
}

// Bytes a room holds where nothing was written: what the disk gives (zero)
// and the blank an earlier build padded with.
bool isBlank(QByteArrayView bytes)
{
    return std::ranges::all_of(bytes, [](char c) { return c == '\0' || c == ' '; });
}

// An earlier build's file: its JSON alone.
bool isPlain(QByteArrayView bytes)
{
    const QByteArrayView text = bytes.trimmed();
    return !text.isEmpty() && text.front() == '{';
}

// Whether the file at `path` is an earlier build's.
bool isPlainFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && isPlain(file.read(headerSize));
}

// Whether the copy numbered `later` was written after the one numbered
// `earlier`: the numbers go on from the highest to 0, and the copies read
// together are never half the numbers apart.
bool numberedAfter(quint64 later, quint64 earlier)
{
    return static_cast<qint64>(later - earlier) > 0;
}

} // namespace

namespace detail {

QByteArray keptChangesCopy(quint64 sequence, const QByteArray &json)
{
    QByteArray copy = copyMark.toByteArray() + hexDigits(sequence, numberDigits) + ' ' +
        hexDigits(static_cast<quint64>(json.size()), numberDigits) + ' ';
    copy += hexDigits(checksum(copy, json), checkDigits) + '\n';
    return copy + json;
}

// What a place in a file where a copy may start holds.
struct KeptChangesSlot {
    enum class State { blank, whole, torn, plain };
    State state = State::blank;
    std::optional<quint64> sequence = {};
    // Where a whole copy ends in the file.
    qint64 end = 0;
    QByteArray json = {};
};

} // namespace detail

namespace {

using Slot = detail::KeptChangesSlot;

// Whether the whole copy `slot` was written after `other`; an earlier
// build's file is older than every copy.
bool writtenAfter(const Slot &slot, const Slot &other)
{
    if (slot.state == Slot::State::plain)
        return false;
    return other.state == Slot::State::plain || numberedAfter(*slot.sequence, *other.sequence);
}

void openToRead(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(FileError::Kind::read, file.fileName(), file.errorString());
}

QByteArray readAt(QFile &file, qint64 at, qint64 size)
{
    QByteArray bytes;
    if (file.seek(at))
        bytes = file.read(size);
    if (file.error() != QFileDevice::NoError)
        throw FileError(FileError::Kind::read, file.fileName(), file.errorString());
    return bytes;
}

// The copy that starts at `at`, read up to its end; at the file's start an
// earlier build's JSON, read whole.
Slot readSlot(QFile &file, qint64 at)
{
    const QByteArray head = readAt(file, at, headerSize);
    if (at == 0 && isPlain(head))
        return Slot{
            .state = Slot::State::plain, .sequence = 0, .end = file.size(), .json = readAt(file, 0, file.size())};
    if (isBlank(head))
        return {};
    const std::optional<Header> header = headerOf(head);
    if (!header)
        return Slot{.state = Slot::State::torn};
    Slot torn{.state = Slot::State::torn, .sequence = header->sequence};
    if (header->length > file.size() - at - headerSize)
        return torn;
    QByteArray json = readAt(file, at + headerSize, header->length);
    if (json.size() != header->length || checksum(QByteArrayView(head).first(checkedHeader), json) != header->check)
        return torn;
    return Slot{.state = Slot::State::whole,
                .sequence = header->sequence,
                .end = at + headerSize + header->length,
                .json = std::move(json)};
}

} // namespace

// What the file and its temporary file hold.
struct detail::KeptChangesScan {
    // A whole copy (or an earlier build's file), the file it is in and where
    // it starts.
    struct Copy {
        Slot slot;
        QString path;
        qint64 at = 0;
    };

    // The whole copies, newest first.
    QList<Copy> whole;
    // A copy was found cut short.
    bool torn = false;
    bool fileThere = false;
    // The number of the newest copy a header names, whole or not.
    std::optional<quint64> highest;
    // The file as a room of two halves, when it is one: its size and where
    // its own newest whole copy starts (none when it holds none).
    std::optional<qint64> roomSize;
    std::optional<qint64> newestInFileAt;

    QString newestPath() const { return whole.isEmpty() ? QString() : whole.first().path; }
    // The number of the next copy.
    quint64 next() const { return highest ? *highest + 1 : 1; }
    // Where the half of the file's room that does not hold its newest whole
    // copy starts, and the bytes it holds; none when the file is no room.
    std::optional<std::pair<qint64, qint64>> freeHalf() const
    {
        if (!roomSize)
            return std::nullopt;
        const qint64 half = *roomSize / 2;
        return newestInFileAt == 0 ? std::pair(half, *roomSize - half) : std::pair(qint64(0), half);
    }

    void take(const Slot &slot, const QString &path, qint64 at)
    {
        if (slot.sequence && slot.state != Slot::State::plain && (!highest || numberedAfter(*slot.sequence, *highest)))
            highest = slot.sequence;
        if (slot.state == Slot::State::torn)
            torn = true;
        if (slot.state != Slot::State::whole && slot.state != Slot::State::plain)
            return;
        const auto older =
            std::ranges::find_if(whole, [&slot](const Copy &copy) { return writtenAfter(slot, copy.slot); });
        whole.insert(older, Copy{slot, path, at});
    }

    bool holdsAWholeCopy(const QString &path) const
    {
        return std::ranges::any_of(whole, [&path](const Copy &copy) { return copy.path == path; });
    }
};

KeptChangesFile::KeptChangesFile(const QString &storeFile, Layout layout, FileManager files,
                                 std::shared_ptr<const SideFileWrites> writes)
    : m_path(QFileInfo(storeFile).absolutePath() + u'/' + layout.fileName)
    , m_layout(std::move(layout))
    , m_files(std::move(files))
    , m_writes(writes ? std::move(writes) : SideFileWrites::disk(m_files))
{
}

QString KeptChangesFile::temporaryPath() const
{
    return FileManager::temporaryPathFor(m_path);
}

QString KeptChangesFile::reservePath() const
{
    return QFileInfo(m_path).absolutePath() + QStringLiteral("/.") + m_layout.fileName + QStringLiteral(".reserve");
}

bool KeptChangesFile::exists() const
{
    if (QFileInfo::exists(m_path))
        return true;
    try {
        return !scan().whole.isEmpty();
    } catch (const FileError &) {
        return false;
    }
}

KeptChangesFile::Scan KeptChangesFile::scan() const
{
    Scan found;
    if (QFileInfo::exists(m_path)) {
        found.fileThere = true;
        QFile file(m_path);
        openToRead(file);
        const Slot first = readSlot(file, 0);
        found.take(first, m_path, 0);
        // A copy reaching past the half is the file's only one.
        const qint64 half = file.size() / 2;
        if (first.state != Slot::State::plain && half >= headerSize &&
            !(first.state == Slot::State::whole && first.end > half)) {
            found.roomSize = file.size();
            found.take(readSlot(file, half), m_path, half);
        }
        if (!found.whole.isEmpty())
            found.newestInFileAt = found.whole.first().at;
    }
    if (!QFileInfo::exists(temporaryPath()))
        return found;
    // A temporary file that cannot be read holds nothing to read.
    Slot slot;
    try {
        QFile temporary(temporaryPath());
        openToRead(temporary);
        slot = readSlot(temporary, 0);
    } catch (const FileError &) {
        return found;
    }
    if (slot.state != Slot::State::plain) {
        found.take(slot, temporaryPath(), 0);
        return found;
    }
    // An earlier build's write cut before its rename: read when it decodes
    // whole, unless the file was written after it (or at once); one that
    // does not decode was cut short.
    if (!found.whole.isEmpty() &&
        (found.whole.first().slot.state != Slot::State::plain ||
         QFileInfo(m_path).lastModified() >= QFileInfo(temporaryPath()).lastModified()))
        return found;
    try {
        decode(slot.json);
        found.whole.prepend(Scan::Copy{std::move(slot), temporaryPath(), 0});
    } catch (const JsonError &) {
        found.torn = true;
    }
    return found;
}

KeptChangesFile::Contents KeptChangesFile::readContents() const
{
    const Scan found = scan();
    // A whole copy that does not decode holds what this build cannot read:
    // the one before it is read in its place, as not read whole.
    std::optional<JsonError> newestFailure;
    for (const Scan::Copy &copy : found.whole) {
        try {
            Contents contents = decode(copy.slot.json);
            contents.readFrom = copy.path;
            contents.newestTorn = found.torn;
            contents.skippedSome = contents.skippedSome || newestFailure.has_value();
            return contents;
        } catch (const JsonError &error) {
            qWarning("%s",
                     qUtf8Printable(QStringLiteral("[KeptChangesFile] a copy in %1 does not decode: %2")
                                        .arg(copy.path, error.detail())));
            if (!newestFailure)
                newestFailure = error;
        }
    }
    if (newestFailure)
        throw *newestFailure;
    if (found.fileThere || found.torn)
        throw JsonError(QStringLiteral("%1 holds no whole copy").arg(m_path));
    return {};
}

KeptChangesFile::Contents KeptChangesFile::decode(const QByteArray &bytes) const
{
    const QJsonObject object = json::asObject(json::parse(bytes));
    Contents contents;
    const bool hasExtra = !m_layout.extraMember.isEmpty() && object.contains(m_layout.extraMember);
    if (hasExtra)
        contents.extra = object.value(m_layout.extraMember);
    const auto timeIn = [this](const QJsonObject &holder) -> std::optional<QDateTime> {
        if (m_layout.timeMember.isEmpty() || !holder.value(m_layout.timeMember).isDouble())
            return std::nullopt;
        return ReferenceDate::fromSecondsSinceEpoch(holder.value(m_layout.timeMember).toDouble());
    };
    contents.takenAt = timeIn(object);
    const bool hasLeftOut = !m_layout.leftOutMember.isEmpty() && object.value(m_layout.leftOutMember).isDouble();
    if (hasLeftOut)
        contents.leftOut = static_cast<qint64>(object.value(m_layout.leftOutMember).toDouble());
    contents.skippedSome = object.size() != 1 + (hasExtra ? 1 : 0) + (contents.takenAt ? 1 : 0) + (hasLeftOut ? 1 : 0);
    const QJsonArray items = json::asArray(json::required(object, m_layout.listMember));
    for (const QJsonValue &item : items) {
        const QJsonObject entry = item.toObject();
        const std::optional<QUuid> projectID =
            uuidFromText(json::lenientString(entry, projectMember).value_or(QString()));
        const std::optional<QString> promptText = json::lenientString(entry, promptMember);
        const std::optional<QUuid> promptID = promptText ? uuidFromText(*promptText) : std::nullopt;
        const std::optional<QString> text = json::lenientString(entry, textMember);
        const std::optional<QString> name = json::lenientString(entry, m_layout.nameMember);
        const std::optional<QDateTime> takenAt = timeIn(entry);
        const qsizetype known = 2 + (entry.contains(promptMember) ? 1 : 0) +
            (entry.contains(m_layout.nameMember) ? 1 : 0) + (takenAt ? 1 : 0);
        if (!projectID || !text || (entry.contains(promptMember) && !promptID) ||
            (entry.contains(m_layout.nameMember) && !name)) {
            contents.skippedSome = true;
            continue;
        }
        if (entry.size() != known)
            contents.skippedSome = true;
        contents.entries.append(Entry{*projectID, promptID, *text, name.value_or(QString()), takenAt});
    }
    return contents;
}

QByteArray KeptChangesFile::encode(const QList<Entry> &entries, const Json &extra, const QDateTime &takenAt,
                                   qint64 leftOut) const
{
    const bool timed = takenAt.isValid() && !m_layout.timeMember.isEmpty();
    Json::Array items;
    for (const Entry &entry : entries) {
        Json item = Json::object();
        if (!entry.name.isEmpty())
            item.insert(m_layout.nameMember, entry.name);
        item.insert(projectMember, uuidText(entry.projectID));
        if (entry.promptID)
            item.insert(promptMember, uuidText(*entry.promptID));
        item.insert(textMember, entry.text);
        if (timed && entry.takenAt && entry.takenAt->isValid() && *entry.takenAt != takenAt)
            item.insert(m_layout.timeMember, ReferenceDate::secondsSinceEpoch(*entry.takenAt));
        items.push_back(std::move(item));
    }
    Json document = Json::object();
    document.insert(m_layout.listMember, Json::array(std::move(items)));
    if (!extra.isNull() && !m_layout.extraMember.isEmpty())
        document.insert(m_layout.extraMember, extra);
    if (timed)
        document.insert(m_layout.timeMember, ReferenceDate::secondsSinceEpoch(takenAt));
    if (leftOut > 0 && !m_layout.leftOutMember.isEmpty())
        document.insert(m_layout.leftOutMember, leftOut);
    return writeJson(document, sidefile::writeOptions);
}

qint64 KeptChangesFile::write(const QList<Entry> &entries, const Json &extra, const QDateTime &takenAt,
                              qint64 leftOut) const
{
    if (entries.isEmpty() && extra.isNull()) {
        m_files.removeItem(m_path);
        m_files.removeItem(temporaryPath());
        return 0;
    }
    Scan found = scanToWrite();
    // The atomic write truncates its temporary file, and removes it when it
    // fails: the newest whole copy there first takes the file's place, which
    // a rename does without asking the disk for room.
    if (found.newestPath() == temporaryPath()) {
        keepTheFilesRoom();
        m_files.move(temporaryPath(), m_path);
        found = scanToWrite();
    } else if (FileManager::hasOtherNames(temporaryPath())) {
        // One kept aside too keeps its bytes there, which the truncation
        // would reach: only its name here goes.
        m_files.removeItem(temporaryPath());
    }
    const QByteArray copy = detail::keptChangesCopy(found.next(), encode(entries, extra, takenAt, leftOut));
    try {
        m_writes->writeAtomically(copy, m_path);
    } catch (const FileError &error) {
        writeInRoom(found, copy, error);
    }
    return copy.size();
}

qint64 KeptChangesFile::sizeOfCopy(const QList<Entry> &entries, const Json &extra, const QDateTime &takenAt,
                                   qint64 leftOut) const
{
    return headerSize + encode(entries, extra, takenAt, leftOut).size();
}

qint64 KeptChangesFile::roomForACopy() const
{
    Scan found;
    try {
        found = scan();
    } catch (const FileError &) {
        // A file that cannot be read holds no room.
    }
    const std::optional<std::pair<qint64, qint64>> half = found.freeHalf();
    return std::max(half ? half->second : 0, roomKept() / 2);
}

KeptChangesFile::Scan KeptChangesFile::scanToWrite() const
{
    // A file that cannot be read holds no copy to keep, nor a room.
    try {
        return scan();
    } catch (const FileError &error) {
        qWarning("%s", qUtf8Printable(QStringLiteral("[KeptChangesFile] ") + error.detail()));
        return {};
    }
}

void KeptChangesFile::writeInRoom(const Scan &found, const QByteArray &copy, const FileError &failure) const
{
    const auto log = [&failure](const QString &room) {
        qWarning(
            "%s",
            qUtf8Printable(QStringLiteral("[KeptChangesFile] %1; writing the copy in %2").arg(failure.detail(), room)));
    };
    // A file kept aside too is never written into: only its name here is
    // replaced.
    if (const std::optional<std::pair<qint64, qint64>> half = found.freeHalf();
        half && !FileManager::hasOtherNames(m_path)) {
        const auto [at, holds] = *half;
        if (copy.size() <= holds) {
            log(QFileInfo(m_path).fileName());
            m_writes->writeAt(m_path, at, copy);
            // What a write cut earlier left in the temporary file is older;
            // left there, it would be told as cut at the next launch.
            QFile::remove(temporaryPath());
            return;
        }
    }
    const qint64 room = roomKept();
    if (room / 2 < std::max<qint64>(copy.size(), headerSize))
        throw failure;
    log(QFileInfo(reservePath()).fileName());
    // The room is the write's own under the temporary file's name: a larger
    // room made meanwhile takes the room's name without taking the copy,
    // and a write cut before its rename leaves its copy where it is read.
    // Both halves' headers are blanked while it is still the room, which is
    // never read: a room that was the file before, or a temporary file taken
    // back, may hold whole copies older than the file's. Then its first half
    // takes this copy; a write cut within it leaves a copy cut short, which
    // is read as cut.
    m_writes->writeAt(reservePath(), room / 2, QByteArray(headerSize, ' '));
    m_writes->writeAt(reservePath(), 0, QByteArray(headerSize, ' '));
    m_files.move(reservePath(), temporaryPath());
    m_writes->writeAt(temporaryPath(), 0, copy);
    m_files.move(temporaryPath(), m_path);
}

void KeptChangesFile::reserveRoom(qint64 size) const
{
    m_writes->reserve(reservePath(), size);
}

qint64 KeptChangesFile::roomKept() const
{
    return QFileInfo(reservePath()).size();
}

QString KeptChangesFile::roomAsidePath() const
{
    return reservePath() + QStringLiteral(".new");
}

QString KeptChangesFile::roomInTheMakingPath() const
{
    return reservePath() + QStringLiteral(".making");
}

void KeptChangesFile::makeRoomAside(qint64 size) const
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

void KeptChangesFile::takeRoomMadeAside() const
{
    m_files.move(roomAsidePath(), reservePath());
}

void KeptChangesFile::settleRoomLeftAside() const
{
    m_files.removeItem(roomInTheMakingPath());
    // A write in the room cut before its copy was whole: a temporary file
    // read in no file's place. An earlier build's is the writer's text,
    // never room, and so is one kept aside too.
    if (!QFileInfo::exists(reservePath()) && QFileInfo::exists(temporaryPath()) && !isPlainFile(temporaryPath()) &&
        !FileManager::hasOtherNames(temporaryPath()) && scan().newestPath() != temporaryPath())
        m_files.move(temporaryPath(), reservePath());
    if (QFileInfo(roomAsidePath()).size() > roomKept())
        takeRoomMadeAside();
    else
        m_files.removeItem(roomAsidePath());
}

bool KeptChangesFile::releaseRoom() const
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

bool KeptChangesFile::isRoom() const
{
    // As scan() finds it, from the first header alone: a copy in the first
    // half leaves the second to the next.
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(headerSize);
    const qint64 half = file.size() / 2;
    if (half < headerSize || isPlain(head))
        return false;
    const std::optional<Header> header = headerOf(head);
    return !header || header->length <= half - headerSize;
}

void KeptChangesFile::keepTheFilesRoom() const
{
    // A rename over the room kept asks the disk for no room. A file kept
    // aside too is never a room to write into.
    if (!FileManager::hasOtherNames(m_path) && QFileInfo(m_path).size() >= roomKept() && isRoom())
        m_files.move(m_path, reservePath());
}

void KeptChangesFile::removeKeepingItsRoom() const
{
    keepTheFilesRoom();
    write({});
}

QString KeptChangesFile::linkAside(const QString &readFrom) const
{
    return keepAside(readFrom, false);
}

QString KeptChangesFile::putAside(const QString &readFrom) const
{
    return keepAside(readFrom, true);
}

QString KeptChangesFile::keepAside(const QString &readFrom, bool outOfPlace) const
{
    std::optional<Scan> found;
    try {
        found = scan();
    } catch (const FileError &) {
    }
    QString source = readFrom.isEmpty() && found ? found->newestPath() : readFrom;
    if (source.isEmpty())
        source = QFileInfo::exists(m_path) ? m_path : temporaryPath();
    const QString other = source == temporaryPath() ? m_path : temporaryPath();
    QString folder = QFileInfo(m_path).absolutePath() + QStringLiteral("/Undecodable");
    try {
        m_files.createFolder(folder);
    } catch (const FileError &error) {
        // Under a name of its own beside the file rather than in its place,
        // where the next write would replace it.
        qWarning("%s", qUtf8Printable(QStringLiteral("[KeptChangesFile] ") + error.detail()));
        folder = QFileInfo(m_path).absolutePath();
    }
    const QString aside = keepIn(source, folder, outOfPlace);
    // The other of the two is kept too while it may hold a whole copy
    // (older, or one that does not decode), and goes when cut short.
    if (QFileInfo::exists(other) && (!found || found->holdsAWholeCopy(other)))
        keepIn(other, folder, outOfPlace);
    else if (outOfPlace)
        m_files.removeItem(other);
    return aside;
}

QString KeptChangesFile::keepIn(const QString &path, const QString &folder, bool outOfPlace) const
{
    const QString stem = QFileInfo(m_layout.fileName).completeBaseName();
    const auto log = [&path](const QString &aside) {
        qWarning("%s", qUtf8Printable(QStringLiteral("[KeptChangesFile] kept %1 aside at %2").arg(path, aside)));
    };
    // A process that ended between the link and the removal left the file
    // in both places: it is kept under that name again, never twice.
    const QDir kept(folder);
    const QStringList names = kept.entryList({stem + QStringLiteral("-*.json")}, QDir::Files);
    const auto linked = std::ranges::find_if(
        names, [&](const QString &name) { return FileManager::isSameFile(path, kept.filePath(name)); });
    QString aside = linked != names.end() ? kept.filePath(*linked) : QString();
    if (aside.isEmpty()) {
        const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
        int number = 0;
        do {
            aside = QStringLiteral("%1/%2-%3-%4.json").arg(folder, stem, stamp, QString::number(++number));
        } while (QFileInfo::exists(aside));
        try {
            m_writes->link(path, aside);
        } catch (const FileError &error) {
            if (!outOfPlace)
                throw;
            qWarning("%s", qUtf8Printable(QStringLiteral("[KeptChangesFile] ") + error.detail()));
            m_files.move(path, aside);
            log(aside);
            return aside;
        }
        log(aside);
    }
    if (outOfPlace && FileManager::isSameFile(path, aside))
        m_files.removeItem(path);
    return aside;
}

} // namespace scrivet
