#pragma once

#include "discovery/DiscoveryPreludeError.h"
#include "model/project/Mode.h"

#include <QString>
#include <optional>

// The discovery interview's trail of diagnostic lines, in the discovery-diag
// category: the course of the interview at the info level, written only where
// the logging rules ask for it; an empty stored turn, a failed stream and a
// failed prelude at the critical level.
// The follow-up preview, which may quote the writer, is written only as a
// short salted hash.
namespace scrivet::DiscoveryDiagnostics {

void logEmptyMentorTurnEncountered(const QString &site, const QString &turnID, qint64 orderIndex);
void logWriterTurnSubmitted(qint64 length, qint64 before, qint64 after, qint64 projectCount);
void logConversationTurnRendered(const QString &speaker, const QString &turnID, qint64 orderIndex, qint64 textLength);
// An absent mode is written "nil".
void logMentorTurnRequested(qint64 contextTurns, std::optional<Mode> mode, bool qualitySignal);
// The preview is a hash of the follow-up's first 40 characters, "(nil)" when
// the room received no follow-up.
void logMentorTurnStreamFinished(qint64 totalChunks, qint64 totalChars, const QString &sufficiency,
                                 const std::optional<QString> &followUp);
void logMentorTurnStreamFailed(qint64 chunks, qint64 chars, const QString &error);
void logMentorTurnTextDelta(qint64 chunkCount, qint64 totalChars);

// A failed mode prelude: "DiscoveryPreludeService failed; defaulting to
// narrative: " and the error's detail, which never holds the reply.
void logPreludeFailed(const DiscoveryPreludeError &error);
// A hidden request that left out its oldest turns to keep its message within
// `budget` characters.
void logOldestTurnsDropped(const QString &service, qint64 dropped, qint64 kept, qint64 budget);

// Whether the stream loop logs the delta with this running count: the 1st,
// 5th, 25th, 100th, 500th and every 1000th.
bool isLoggedTextDeltaCount(qint64 chunkCount);

// The preview as written: a short hash of the follow-up's first 40
// characters, keyed with a secret drawn once per run, so equal previews of
// one run can be matched but no text can be recovered or guessed from it.
QString followUpPreviewHash(const QString &followUp);
// The same kind of hash over the whole text, for replies that may quote the
// writer.
QString replyHash(const QString &reply);

} // namespace scrivet::DiscoveryDiagnostics
