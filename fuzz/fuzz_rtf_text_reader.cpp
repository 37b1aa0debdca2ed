// Reads arbitrary bytes as RTF; the reader must neither crash nor loop.
#include "voice/engine/RtfTextReader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes("{\\rtf1 ");
    bytes.append(reinterpret_cast<const char *>(data), qsizetype(size));
    scrivet::RtfTextReader::read(bytes);
    return 0;
}
