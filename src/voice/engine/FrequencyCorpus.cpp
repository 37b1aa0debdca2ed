/*
 * Loads a ranked word list and answers rank lookups from one block of bytes and two integer
 * tables. load indexes the bytes as they are or, when they need mending, decodes them and goes
 * through fromLines. Both ways end in indexed, which records the line starts and fills the hash
 * slots. A lookup hashes the UTF-8 form of the word and probes from there, comparing with the
 * bytes of the block itself.
 */
#include "voice/engine/FrequencyCorpus.h"

#include "voice/engine/TextScan.h"

#include <QFile>
#include <QHashFunctions>
#include <QResource>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QVarLengthArray>
#include <algorithm>
#include <bit>
#include <cstring>

namespace scrivet {

namespace {

// The list's bytes. A compiled-in list is used where it lies, not copied.
// Throws CorpusError.
QByteArray listBytes(const QString &path)
{
    using CorpusError = FrequencyCorpus::CorpusError;
    QFile file(path);
    if (!file.exists())
        throw CorpusError(CorpusError::Kind::resourceMissing);
    if (path.startsWith(u':')) {
        const QResource resource(path);
        QByteArray bytes = resource.isValid() ? resource.uncompressedData() : QByteArray();
        // A resource that gives no bytes falls through to being read as a file below.
        if (!bytes.isNull())
            return bytes;
    }
    if (!file.open(QIODevice::ReadOnly))
        throw CorpusError(CorpusError::Kind::unreadable, file.errorString());
    return file.readAll();
}

bool isSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

// True when every line is ASCII, holds no capital and starts and ends with
// neither space nor tab: the lines need no mending to be the list's words.
bool holdsTrimmedLowerAscii(QByteArrayView bytes)
{
    // Starting from a line feed makes the first byte count as the start of a line. The last line
    // may have no line feed, so its end is checked by the final return.
    char previous = '\n';
    for (const char c : bytes) {
        if (uchar(c) >= 0x80 || (c >= 'A' && c <= 'Z'))
            return false;
        if ((previous == '\n' && isSpaceOrTab(c)) || (c == '\n' && isSpaceOrTab(previous)))
            return false;
        previous = c;
    }
    return !isSpaceOrTab(previous);
}

} // namespace

FrequencyCorpus FrequencyCorpus::load(const QString &resourceFolder)
{
    QByteArray bytes = listBytes(resourceFolder + QStringLiteral("/word-frequency-en.txt"));
    if (holdsTrimmedLowerAscii(bytes))
        return indexed(std::move(bytes));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    // Decoding replaces bad bytes instead of failing, so only this flag, read after the text is
    // made, reveals them.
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
    QByteArray words;
    for (const QString &line : lines) {
        const QStringView word = textscan::trimmedSpaces(line);
        if (word.isEmpty())
            continue;
        words += word.toString().toLower().toUtf8();
        words += '\n';
    }
    return indexed(std::move(words));
}

FrequencyCorpus FrequencyCorpus::indexed(QByteArray words)
{
    FrequencyCorpus corpus;
    corpus.m_words = std::move(words);
    const QByteArrayView bytes(corpus.m_words);
    corpus.m_starts.reserve(size_t(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // An empty line gets no start, and so takes no rank.
        if (end > start)
            corpus.m_starts.push_back(quint32(start));
        start = end + 1;
    }
    // At most four slots in seven taken: a word is found in a probe or two.
    corpus.m_slots.assign(std::bit_ceil(corpus.m_starts.size() * 7 / 4 + 1), 0);
    for (size_t index = 0; index < corpus.m_starts.size(); ++index) {
        quint32 &slot = corpus.m_slots[corpus.slotOf(corpus.wordAt(corpus.m_starts[index]))];
        // A repeated word lands on the slot its first line took and is left out. The lines "the",
        // "of", "the", "and" give ranks 1, 2 and 4, and a size of 3.
        if (slot == 0) {
            slot = quint32(index + 1);
            ++corpus.m_size;
        }
    }
    return corpus;
}

std::string_view FrequencyCorpus::wordAt(quint32 start) const
{
    const char *begin = m_words.constData() + start;
    const size_t left = size_t(m_words.size()) - start;
    const void *lineEnd = std::memchr(begin, '\n', left);
    // The view points into m_words and holds only while that block does.
    return {begin, lineEnd ? size_t(static_cast<const char *>(lineEnd) - begin) : left};
}

size_t FrequencyCorpus::slotOf(std::string_view word) const
{
    const size_t mask = m_slots.size() - 1;
    // The table size is a power of two, so the mask wraps both the hash and each step round the
    // table.
    size_t slot = qHash(QByteArrayView(word.data(), qsizetype(word.size()))) & mask;
    while (m_slots[slot] != 0 && wordAt(m_starts[m_slots[slot] - 1]) != word)
        slot = (slot + 1) & mask;
    return slot;
}

qint64 FrequencyCorpus::rank(QStringView word, qint64 missing) const
{
    // A list made empty, or moved from, has no table to look in.
    if (m_slots.empty())
        return missing;
    QStringEncoder encoder(QStringEncoder::Utf8);
    QVarLengthArray<char, 96> key(encoder.requiredSpace(word.size()));
    // requiredSpace gives an upper bound, so the length of the key comes from the returned end
    // pointer and not from the buffer size.
    const char *keyEnd = encoder.appendToBuffer(key.data(), word);
    const quint32 found = m_slots[slotOf({key.data(), size_t(keyEnd - key.data())})];
    return found != 0 ? found : missing;
}

} // namespace scrivet
