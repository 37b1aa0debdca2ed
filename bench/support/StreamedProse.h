#pragma once

#include <QString>

// Prose of `size` characters, in paragraphs of nine sentences or in one: a
// model's answer of any length for the room benchmarks to stream.
inline QString prose(qsizetype size, bool paragraphs = true)
{
    static const QString sentence =
        QStringLiteral("The harbour was quiet that morning and the boats waited for the tide to turn. ");
    QString text;
    text.reserve(size + sentence.size());
    for (qsizetype i = 0; text.size() < size; ++i)
        text += (paragraphs && i % 9 == 8) ? sentence.trimmed() + QStringLiteral("\n\n") : sentence;
    return text.left(size);
}
