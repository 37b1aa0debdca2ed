#include "voice/engine/FrequencyCorpus.h"

#include "voice/engine/TextScan.h"

#include <QFile>
#include <QStringDecoder>

namespace scrivet {

FrequencyCorpus FrequencyCorpus::load(const QString &resourceFolder)
{
    QFile file(resourceFolder + QStringLiteral("/word-frequency-en.txt"));
    if (!file.exists())
        throw CorpusError{CorpusError::Case::resourceMissing,
                          QStringLiteral("The word-frequency list is not among the program's resources.")};
    if (!file.open(QIODevice::ReadOnly))
        throw CorpusError{CorpusError::Case::unreadable,
                          QStringLiteral("The word-frequency list could not be read: %1").arg(file.errorString())};
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw CorpusError{CorpusError::Case::unreadable,
                          QStringLiteral("The word-frequency list is not UTF-8 text.")};
    return fromLines(text.split(u'\n'));
}

FrequencyCorpus FrequencyCorpus::fromLines(const QStringList &lines)
{
    FrequencyCorpus corpus;
    qint64 rank = 0;
    for (const QString &line : lines) {
        const QStringView word = textscan::trimmedSpaces(line);
        if (word.isEmpty())
            continue;
        ++rank;
        const QString lowered = word.toString().toLower();
        if (!corpus.ranks.contains(lowered))
            corpus.ranks.insert(lowered, rank);
    }
    return corpus;
}

} // namespace scrivet
