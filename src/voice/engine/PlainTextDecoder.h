#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace scrivet {

// Turns the bytes of a text file into text: UTF-16 when a byte-order mark
// says so, else the first of UTF-8, Windows-1252 and ISO Latin-1 that
// decodes. Bytes that decode to something that is plainly not text (a NUL
// character, or more than one character in a hundred a control character)
// are refused, so a binary file is never taken for prose.
class PlainTextDecoder {
public:
    PlainTextDecoder() = delete;

    static std::optional<QString> decode(QByteArrayView bytes);
    // Windows-1252, or nothing when a byte has no character in it.
    static std::optional<QString> windows1252(QByteArrayView bytes);
    static bool looksLikeText(QStringView text);
};

} // namespace scrivet
