#include "word/reader/CompoundFile.h"

#include <QString>
#include <optional>
#include <vector>

namespace scrivet {

namespace {

constexpr unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr qsizetype headerSize = 512;
constexpr quint32 maxRegularSector = 0xFFFFFFFA;
constexpr int headerFatEntries = 109;
constexpr qsizetype directoryEntrySize = 128;
constexpr quint8 streamObject = 2;

class Reader {
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) { }

    std::optional<quint32> u32(qsizetype at) const
    {
        if (at < 0 || at + 4 > m_bytes.size())
            return std::nullopt;
        const auto *p = reinterpret_cast<const unsigned char *>(m_bytes.data()) + at;
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }

    std::optional<quint16> u16(qsizetype at) const
    {
        if (at < 0 || at + 2 > m_bytes.size())
            return std::nullopt;
        const auto *p = reinterpret_cast<const unsigned char *>(m_bytes.data()) + at;
        return quint16(p[0] | p[1] << 8);
    }

    bool open()
    {
        const auto shift = u16(0x1E);
        if (!shift || (*shift != 9 && *shift != 12))
            return false;
        m_sectorSize = qsizetype(1) << *shift;
        m_sectorCount = (m_bytes.size() - headerSize) / m_sectorSize;
        return readFatSectors();
    }

    // The byte offset of a sector, when the whole sector lies in the file.
    std::optional<qsizetype> sectorOffset(quint32 sector) const
    {
        if (sector > maxRegularSector || qsizetype(sector) >= m_sectorCount)
            return std::nullopt;
        return headerSize + qsizetype(sector) * m_sectorSize;
    }

    std::optional<quint32> next(quint32 sector) const
    {
        const qsizetype perSector = m_sectorSize / 4;
        const qsizetype fatIndex = qsizetype(sector) / perSector;
        if (fatIndex >= qsizetype(m_fatSectors.size()))
            return std::nullopt;
        const auto offset = sectorOffset(m_fatSectors[fatIndex]);
        if (!offset)
            return std::nullopt;
        return u32(*offset + (qsizetype(sector) % perSector) * 4);
    }

    // The sectors of a chain, cut at the first bad link or loop.
    std::vector<quint32> chain(quint32 start) const
    {
        std::vector<quint32> sectors;
        std::optional<quint32> sector = start;
        while (sector && sectorOffset(*sector) && qsizetype(sectors.size()) < m_sectorCount) {
            sectors.push_back(*sector);
            sector = next(*sector);
        }
        return sectors;
    }

    qsizetype sectorSize() const { return m_sectorSize; }

private:
    bool readFatSectors()
    {
        const auto fatCount = u32(0x2C);
        if (!fatCount || qsizetype(*fatCount) > m_sectorCount)
            return false;
        for (int i = 0; i < headerFatEntries && qsizetype(m_fatSectors.size()) < qsizetype(*fatCount); ++i)
            m_fatSectors.push_back(*u32(0x4C + i * 4));
        std::optional<quint32> difat = u32(0x44);
        qsizetype visited = 0;
        while (qsizetype(m_fatSectors.size()) < qsizetype(*fatCount) && difat && visited++ < m_sectorCount) {
            const auto offset = sectorOffset(*difat);
            if (!offset)
                break;
            const qsizetype perSector = m_sectorSize / 4 - 1;
            for (qsizetype i = 0; i < perSector && qsizetype(m_fatSectors.size()) < qsizetype(*fatCount); ++i)
                m_fatSectors.push_back(*u32(*offset + i * 4));
            difat = u32(*offset + perSector * 4);
        }
        return true;
    }

    QByteArrayView m_bytes;
    qsizetype m_sectorSize = 512;
    qsizetype m_sectorCount = 0;
    std::vector<quint32> m_fatSectors;
};

} // namespace

bool CompoundFile::hasSignature(QByteArrayView bytes)
{
    return bytes.size() >= qsizetype(sizeof signature) &&
        std::equal(std::begin(signature), std::end(signature), reinterpret_cast<const unsigned char *>(bytes.data()));
}

bool CompoundFile::namesStream(QByteArrayView bytes, QStringView name)
{
    if (!hasSignature(bytes) || bytes.size() < headerSize)
        return false;
    Reader reader(bytes);
    if (!reader.open())
        return false;
    const auto firstDirectorySector = reader.u32(0x30);
    if (!firstDirectorySector)
        return false;
    for (const quint32 sector : reader.chain(*firstDirectorySector)) {
        const qsizetype base = *reader.sectorOffset(sector);
        for (qsizetype entry = 0; entry + directoryEntrySize <= reader.sectorSize(); entry += directoryEntrySize) {
            const qsizetype at = base + entry;
            const auto nameBytes = reader.u16(at + 0x40);
            if (!nameBytes || *nameBytes < 2 || *nameBytes > 64 || *nameBytes % 2 != 0)
                continue;
            if (quint8(bytes[at + 0x42]) != streamObject)
                continue;
            QString entryName;
            for (qsizetype i = 0; i + 2 < *nameBytes; i += 2)
                entryName.append(QChar(*reader.u16(at + i)));
            if (entryName.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

} // namespace scrivet
