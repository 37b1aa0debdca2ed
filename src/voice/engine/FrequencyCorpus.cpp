#include "voice/engine/FrequencyCorpus.h"

#include "voice/engine/TextScan.h"

#include <QFile>
#include <QStringDecoder>

namespace scrivet {

FrequencyCorpus FrequencyCorpus::load(const QString &resourceFolder)
{
    QFile file(resourceFolder + QStringLiteral("/word-frequency-en.txt"));
    if (!file.exists())
        throw CorpusError(CorpusError::Kind::resourceMissing);
    if (!file.open(QIODevice::ReadOnly))
        throw CorpusError(CorpusError::Kind::unreadable, file.errorString());
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw CorpusError(CorpusError::Kind::unreadable, QStringLiteral("it is not UTF-8 text"));
    return fromLines(text.split(u'\n'));
}

QString FrequencyCorpus::CorpusError::description() const
{
    switch (m_kind) {
    case Kind::resourceMissing: return QStringLiteral("The word-frequency list is not among the program's resources.");
    case Kind::unreadable: return QStringLiteral("The word-frequency list could not be read.");
    }
    return {};
}

QString FrequencyCorpus::CorpusError::detail() const
{
    return m_reason.isEmpty() ? description() : description() + u' ' + m_reason;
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
