// Reads arbitrary bytes as a binary Word document; the reader must neither
// crash, read outside the file, nor return more text than the file holds.
#include "voice/engine/DocTextReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto text = scrivet::DocTextReader::read(bytes);
    if (text && text->size() > bytes.size())
        std::abort();
    return 0;
}
