// Opens arbitrary bytes as a ZIP package, reads and copies every entry, and
// checks that what was copied writes out and reads back identically.
#include "word/zip/ZipArchive.h"

#include <cstdint>
#include <cstdlib>

using scrivet::ZipArchive;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::optional<ZipArchive> archive;
    try {
        archive.emplace(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const ZipArchive::ZipError &) {
        return 0;
    }
    // Both lists grow together, so index i means the same entry in each. An entry that throws
    // while being read or copied is left out of both.
    QList<ZipArchive::WritableEntry> copies;
    QList<QByteArray> contents;
    for (const auto &entry : archive->entries()) {
        try {
            const QByteArray bytes = archive->entryData(entry);
            // The size an entry declares must be the size it yields, and the cap holds even when
            // both agree.
            if (bytes.size() != entry.uncompressedSize || bytes.size() > ZipArchive::maxEntrySize)
                std::abort();
            copies.append(archive->copiedEntry(entry));
            contents.append(bytes);
        } catch (const ZipArchive::ZipError &) {
        }
    }
    try {
        const ZipArchive again(ZipArchive::write(copies));
        if (again.entries().size() != copies.size())
            std::abort();
        for (qsizetype i = 0; i < copies.size(); ++i) {
            if (again.entries()[i].name != copies[i].name || again.entryData(again.entries()[i]) != contents[i])
                std::abort();
        }
    } catch (const ZipArchive::ZipError &) {
        // Refusing the fuzzer's bytes is a normal result, but this archive was written from
        // entries that had just been read, so an error here is a failure.
        std::abort();
    }
    return 0;
}
