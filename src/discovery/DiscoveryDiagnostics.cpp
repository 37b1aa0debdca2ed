/*
 * Formats the interview's events as single log lines and sends them through one of two writers,
 * one for the normal course and one for faults. Apart from the prelude failure, a line is an event
 * name followed by key=value fields. Follow-up text passes through replyHash, whose key is drawn
 * on first use and shared by all hashes of the run.
 */
#include "discovery/DiscoveryDiagnostics.h"

#include "core/Logging.h"
#include "core/Text.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace scrivet::DiscoveryDiagnostics {

namespace {

// An event of the interview's course, written where the logging rules ask.
void write(const QString &line)
{
    // Without noquote the debug stream would put the line in quotation marks and escape characters
    // in it. The caller has already built the line when the category is checked, so a disabled
    // category saves the output but not the formatting.
    qCInfo(lcDiscoveryDiag).noquote() << line;
}

// Something that went wrong: always written.
void writeFault(const QString &line)
{
    qCCritical(lcDiscoveryDiag).noquote() << line;
}

// Turning numbers into text lets a line be filled by one arg call over strings, in a single pass;
// a "%2" inside an ID or an error text stays as it is.
QString number(qint64 value)
{
    return QString::number(value);
}

const QByteArray &runKey()
{
    // Filled once, even if several threads ask first at the same time. The generator writes 32-bit
    // words, so the 32 bytes are 8 of them; the size must stay a multiple of 4, or the last bytes
    // would be left unset.
    static const QByteArray key = [] {
        QByteArray bytes(32, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        return bytes;
    }();
    return key;
}

} // namespace

void logEmptyMentorTurnEncountered(const QString &site, const QString &turnID, qint64 orderIndex)
{
    writeFault(QStringLiteral("emptyMentorTurnEncountered site=%1 turnID=%2 orderIndex=%3")
                   .arg(site, turnID, number(orderIndex)));
}

void logWriterTurnSubmitted(qint64 length, qint64 before, qint64 after, qint64 projectCount)
{
    write(QStringLiteral("writerTurnSubmitted len=%1 before=%2 after=%3 projectCount=%4")
              .arg(number(length), number(before), number(after), number(projectCount)));
}

void logConversationTurnRendered(const QString &speaker, const QString &turnID, qint64 orderIndex, qint64 textLength)
{
    write(QStringLiteral("conversationTurnRendered speaker=%1 turnID=%2 orderIndex=%3 textLength=%4")
              .arg(speaker, turnID, number(orderIndex), number(textLength)));
}

void logMentorTurnRequested(qint64 contextTurns, std::optional<Mode> mode, bool qualitySignal)
{
    write(QStringLiteral("mentorTurnRequested contextTurns=%1 mode=%2 qualitySignal=%3")
              .arg(number(contextTurns), mode ? rawValue(*mode) : QStringLiteral("nil"),
                   qualitySignal ? QStringLiteral("true") : QStringLiteral("false")));
}

void logMentorTurnStreamFinished(qint64 totalChunks, qint64 totalChars, const QString &sufficiency,
                                 const std::optional<QString> &followUp)
{
    // An empty follow-up is still hashed; only an absent one is written as "(nil)".
    write(QStringLiteral("mentorTurnStreamFinished totalChunks=%1 totalChars=%2 sufficiency=%3 followUpPreview=%4")
              .arg(number(totalChunks), number(totalChars), sufficiency,
                   followUp ? followUpPreviewHash(*followUp) : QStringLiteral("(nil)")));
}

void logMentorTurnStreamFailed(qint64 chunks, qint64 chars, const QString &error)
{
    writeFault(
        QStringLiteral("mentorTurnStreamFailed chunks=%1 chars=%2 error=%3").arg(number(chunks), number(chars), error));
}

void logMentorTurnTextDelta(qint64 chunkCount, qint64 totalChars)
{
    write(
        QStringLiteral("mentorTurnTextDelta chunkCount=%1 totalChars=%2").arg(number(chunkCount), number(totalChars)));
}

void logPreludeFailed(const DiscoveryPreludeError &error)
{
    // Takes detail() and not message(), since the message contains the reply itself.
    writeFault(QStringLiteral("DiscoveryPreludeService failed; defaulting to narrative: ") + error.detail());
}

void logOldestTurnsDropped(const QString &service, qint64 dropped, qint64 kept, qint64 budget)
{
    write(QStringLiteral("oldestTurnsDropped service=%1 dropped=%2 kept=%3 budget=%4")
              .arg(service, number(dropped), number(kept), number(budget)));
}

bool isLoggedTextDeltaCount(qint64 chunkCount)
{
    // Zero is a multiple of 1000 too, hence the check for a positive count: 1000 and 2000 are
    // logged, 0 and 1500 are not.
    return chunkCount == 1 || chunkCount == 5 || chunkCount == 25 || chunkCount == 100 || chunkCount == 500 ||
        (chunkCount > 0 && chunkCount % 1000 == 0);
}

QString followUpPreviewHash(const QString &followUp)
{
    // Follow-ups that differ only after their 40th character get the same hash.
    return replyHash(text::graphemePrefix(followUp, 40));
}

QString replyHash(const QString &reply)
{
    const QByteArray mac = QMessageAuthenticationCode::hash(reply.toUtf8(), runKey(), QCryptographicHash::Sha256);
    // Six of the 32 bytes are kept, which gives 12 hex digits.
    return QStringLiteral("<hash:%1>").arg(QString::fromLatin1(mac.left(6).toHex()));
}

} // namespace scrivet::DiscoveryDiagnostics
