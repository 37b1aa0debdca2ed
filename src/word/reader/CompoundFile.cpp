/*
 * Parses a compound file held in memory and hands out the bytes of its streams. Opening checks the
 * signature, then loads the sector sizes, the allocation table, the directory and the mini stream
 * in that order, since each step reads through what the earlier ones filled in. After that the
 * object is only read: a lookup finds a directory entry by name, and its sectors are then
 * collected from the mini stream or from the file, depending on the stream's size. Damage is
 * reported as an empty optional.
 */
#include "word/reader/CompoundFile.h"

#include <QtEndian>

#include <algorithm>

namespace scrivet {

namespace {

constexpr char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr qint64 headerSize = 512;
constexpr qint64 directoryEntrySize = 128;
constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 noStream = 0xFFFFFFFF;
constexpr quint32 largestSectorNumber = 0xFFFFFFFA;
constexpr int headerDifatEntries = 109;
constexpr quint8 storageType = 1;
constexpr quint8 streamType = 2;
constexpr quint8 rootType = 5;

// These readers do no bounds check, so the caller must know that the bytes from `at` on exist.
// Values are little-endian whatever the machine.
quint16 u16(const QByteArray &bytes, qint64 at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray &bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint64 u64(const QByteArray &bytes, qint64 at)
{
    return qFromLittleEndian<quint64>(bytes.constData() + at);
}

void appendWords(std::vector<quint32> &words, const QByteArray &bytes)
{
    for (qint64 at = 0; at + 4 <= bytes.size(); at += 4)
        words.push_back(u32(bytes, at));
}

} // namespace

bool CompoundFile::hasSignature(QByteArrayView bytes)
{
    // The length is given so that the terminating zero of the array is not compared.
    return bytes.startsWith(QByteArrayView(signature, 8));
}

std::optional<CompoundFile> CompoundFile::open(QByteArray bytes)
{
    // 512 bytes cover every fixed offset readHeader uses: the last table slot is at 0x4C + 4 * 108
    // = 508 and ends at 512.
    if (bytes.size() < headerSize || !hasSignature(bytes))
        return std::nullopt;
    CompoundFile file(std::move(bytes));
    if (!file.readHeader())
        return std::nullopt;
    return file;
}

bool CompoundFile::readHeader()
{
    const quint16 sectorShift = u16(m_bytes, 0x1E);
    const quint16 miniSectorShift = u16(m_bytes, 0x20);
    // Only sectors of 512 or 4096 bytes and mini sectors of 64 pass, which also keeps the shifts
    // below in range.
    if (u16(m_bytes, 0x1C) != 0xFFFE || (sectorShift != 9 && sectorShift != 12) || miniSectorShift != 6)
        return false;
    m_sectorSize = qint64(1) << sectorShift;
    m_miniSectorSize = qint64(1) << miniSectorShift;
    m_miniStreamCutoff = u32(m_bytes, 0x38);
    const qint64 sectorCount = m_bytes.size() / m_sectorSize;

    // The sectors of the allocation table: 109 listed in the header, the
    // rest in a chain of extension sectors.
    std::vector<quint32> fatSectors;
    for (int i = 0; i < headerDifatEntries; ++i)
        fatSectors.push_back(u32(m_bytes, 0x4C + 4 * i));
    quint32 difat = u32(m_bytes, 0x44);
    for (qint64 hops = 0; difat <= largestSectorNumber; ++hops) {
        // The header takes the place of one sector, so sector 3 of a file with 512-byte sectors
        // starts at 4 * 512 = 2048. The hop limit ends a chain that loops.
        const qint64 at = (qint64(difat) + 1) * m_sectorSize;
        if (hops >= sectorCount || at + m_sectorSize > m_bytes.size())
            return false;
        // The last word of an extension sector is the number of the next one, so a 512-byte sector
        // lists 127 table sectors, not 128.
        for (qint64 i = 0; i + 4 < m_sectorSize; i += 4)
            fatSectors.push_back(u32(m_bytes, at + i));
        difat = u32(m_bytes, at + m_sectorSize - 4);
    }
    // A table larger than the file it describes is a lie; it would only
    // cost memory.
    const auto listed = std::count_if(fatSectors.begin(), fatSectors.end(),
                                      [](quint32 sector) { return sector <= largestSectorNumber; });
    if (listed > sectorCount)
        return false;
    // The table sectors are joined in listed order because m_fat is indexed by sector number:
    // m_fat[n] names the sector that follows n.
    for (const quint32 sector : fatSectors) {
        if (sector > largestSectorNumber)
            continue;
        const qint64 at = (qint64(sector) + 1) * m_sectorSize;
        if (at + m_sectorSize > m_bytes.size())
            return false;
        appendWords(m_fat, m_bytes.mid(at, m_sectorSize));
    }

    const auto directory = sectorChainData(u32(m_bytes, 0x30));
    if (!directory)
        return false;
    for (qint64 at = 0; at + directoryEntrySize <= directory->size(); at += directoryEntrySize) {
        DirectoryEntry entry;
        // The stored length is in bytes and includes the terminating zero, which the loop leaves
        // out: 10 gives four characters, and 0 to 3 give an empty name.
        const qint64 nameBytes = std::min<qint64>(u16(*directory, at + 0x40), 64);
        for (qint64 i = 0; i + 2 <= nameBytes - 2; i += 2)
            entry.name.append(QChar(u16(*directory, at + i)));
        entry.type = quint8(directory->at(at + 0x42));
        entry.left = u32(*directory, at + 0x44);
        entry.right = u32(*directory, at + 0x48);
        entry.child = u32(*directory, at + 0x4C);
        entry.start = u32(*directory, at + 0x74);
        entry.size = u64(*directory, at + 0x78);
        // With 512-byte sectors only the low 32 bits of the size count.
        if (m_sectorSize == 512)
            entry.size &= 0xFFFFFFFFu;
        // Entries of every type are kept, unused ones too, because the tree links are positions in
        // this list.
        m_directory.push_back(std::move(entry));
    }
    if (m_directory.empty() || m_directory.front().type != rootType)
        return false;

    // Damage to the mini table or mini stream does not fail the opening. Larger streams stay
    // readable, and a small one fails when it is asked for.
    if (const auto miniFat = sectorChainData(u32(m_bytes, 0x3C)))
        appendWords(m_miniFat, *miniFat);
    const DirectoryEntry &root = m_directory.front();
    if (const auto mini = sectorChainData(root.start); mini && quint64(mini->size()) >= root.size)
        m_miniStream = mini->left(qsizetype(root.size));
    return true;
}

// Follows table[n] from sector to sector: with the table {2, endOfChain, 1}, start 0 gives 0, 2,
// 1. A chain longer than the table must repeat a sector, so it is given up, as is a number outside
// the table.
std::optional<std::vector<quint32>> CompoundFile::chain(quint32 start, const std::vector<quint32> &table) const
{
    std::vector<quint32> sectors;
    for (quint32 sector = start; sector != endOfChain;) {
        if (sector >= table.size() || sectors.size() >= table.size())
            return std::nullopt;
        sectors.push_back(sector);
        sector = table[sector];
    }
    return sectors;
}

std::optional<QByteArray> CompoundFile::sectorChainData(quint32 start) const
{
    // A stream without sectors is empty, not damaged.
    if (start == endOfChain || start == noStream)
        return QByteArray();
    const auto sectors = chain(start, m_fat);
    if (!sectors)
        return std::nullopt;
    QByteArray data;
    for (const quint32 sector : *sectors) {
        const qint64 at = (qint64(sector) + 1) * m_sectorSize;
        if (at + m_sectorSize > m_bytes.size())
            return std::nullopt;
        data.append(m_bytes.constData() + at, m_sectorSize);
    }
    return data;
}

std::optional<QByteArray> CompoundFile::miniStreamData(quint32 start, quint64 size) const
{
    const auto sectors = chain(start, m_miniFat);
    if (!sectors)
        return std::nullopt;
    QByteArray data;
    for (const quint32 sector : *sectors) {
        // Mini sectors count from the start of the mini stream with no header before them, so
        // number 3 starts at 192.
        const qint64 at = qint64(sector) * m_miniSectorSize;
        if (at + m_miniSectorSize > m_miniStream.size())
            return std::nullopt;
        data.append(m_miniStream.constData() + at, m_miniSectorSize);
    }
    if (quint64(data.size()) < size)
        return std::nullopt;
    return data.left(qsizetype(size));
}

std::optional<QByteArray> CompoundFile::streamData(const DirectoryEntry &entry) const
{
    // Refusing sizes beyond the file also keeps the casts to qsizetype in range.
    if (entry.size > quint64(m_bytes.size()))
        return std::nullopt;
    // The size alone picks the place: with a cutoff of 4096, a stream of 4095 bytes is read from
    // the mini stream and one of 4096 from full sectors.
    if (entry.size < m_miniStreamCutoff)
        return miniStreamData(entry.start, entry.size);
    const auto data = sectorChainData(entry.start);
    if (!data || quint64(data->size()) < entry.size)
        return std::nullopt;
    return data->left(qsizetype(entry.size));
}

std::optional<QByteArray> CompoundFile::rootStream(QStringView name) const
{
    // The root's children form a tree through their left and right links.
    std::vector<quint32> pending{m_directory.front().child};
    std::vector<bool> seen(m_directory.size(), false);
    while (!pending.empty()) {
        const quint32 index = pending.back();
        pending.pop_back();
        // This drops the "no link" value as well as bad numbers, and `seen` stops links that form
        // a loop.
        if (index >= m_directory.size() || seen[index])
            continue;
        seen[index] = true;
        const DirectoryEntry &entry = m_directory[index];
        if (entry.type == streamType && name.compare(entry.name, Qt::CaseInsensitive) == 0)
            return streamData(entry);
        // A storage's siblings are followed but not its child, so streams nested in it are not
        // found here.
        if (entry.type == streamType || entry.type == storageType) {
            pending.push_back(entry.left);
            pending.push_back(entry.right);
        }
    }
    return std::nullopt;
}

// Scans the list without following links and reads no stream data, so a name found here may still
// be out of rootStream's reach.
bool CompoundFile::namesStream(QStringView name) const
{
    return std::any_of(m_directory.begin(), m_directory.end(), [name](const DirectoryEntry &entry) {
        return entry.type == streamType && name.compare(entry.name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace scrivet
