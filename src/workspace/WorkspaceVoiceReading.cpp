// The model readings of Voice Lab material: one piece at a time through the
// voice piece reader, and the writer's own sentences of the sitting pairs.

#include "workspace/WorkspaceVoice.h"

#include "llm/MappedFuture.h"
#include "model/voice/VoiceProfile.h"
#include "model/voice/VoiceSample.h"
#include "voice/engine/VoicePieceReading.h"
#include "voice/engine/WritingSampleImporter.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice_p.h"

#include <QPointer>

namespace scrivet {

namespace {

// A reading's answer turned into what is stored.
struct StoredReading {
    // The notes go back to the caller of readVoicePiece and are not stored with the evidence.
    QStringList notes;
    // One item for each axis the reader placed the piece on. An empty list counts as a failed
    // reading.
    std::vector<VoiceEvidenceItem> items;
};

// Maps the reader's stated confidence to the weight of an evidence item, so a high reading carries
// three times the weight of a low one, 1.5 against 0.5.
double confidenceWeight(VoicePieceReadingResult::Confidence confidence)
{
    switch (confidence) {
    case VoicePieceReadingResult::Confidence::low: return 0.5;
    case VoicePieceReadingResult::Confidence::medium: return 1.0;
    case VoicePieceReadingResult::Confidence::high: return 1.5;
    }
    // Reached only by a value outside the three cases, which then weighs as much as medium.
    return 1.0;
}

// Chooses the source by the type held in the variant, at compile time. The last branch takes every
// type not named before it, so a newly added kind would be filed as a draft unless it gets a
// branch of its own.
VoiceEvidenceItem::Source evidenceSource(const VoicePiece::Kind &kind)
{
    using Source = VoiceEvidenceItem::Source;
    return std::visit(
        [](const auto &k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, VoicePiece::Paragraph>)
                return Source::paragraph;
            else if constexpr (std::is_same_v<K, VoicePiece::SmallPage>)
                return Source::page;
            else if constexpr (std::is_same_v<K, VoicePiece::Admired>)
                return Source::admired;
            else if constexpr (std::is_same_v<K, VoicePiece::Sample>)
                return Source::upload;
            else
                return Source::draft;
        },
        kind);
}

// Gives a future that already holds its value, for paths that have nothing to wait for. The result
// has to be added before the promise finishes, because a finished promise takes no more results.
template <typename T>
QFuture<T> readyFuture(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

} // namespace

// Changes a copy and passes the whole set to the setter, so the member is not altered behind the
// setter's back. The two methods below do the same.
void WorkspaceVoice::insertPieceInFlight(const QString &sourceID)
{
    QSet<QString> inFlight = m_voicePiecesInFlight;
    inFlight.insert(sourceID);
    setVoicePiecesInFlight(inFlight);
}

void WorkspaceVoice::removePieceInFlight(const QString &sourceID)
{
    QSet<QString> inFlight = m_voicePiecesInFlight;
    inFlight.remove(sourceID);
    setVoicePiecesInFlight(inFlight);
}

// Sets or clears the mark for one source. The failed set gives voiceReadingFailureNote its count
// and tells refreshJobs which drafts to retry.
void WorkspaceVoice::setPieceFailed(const QString &sourceID, bool failed)
{
    QSet<QString> failedIDs = m_voicePiecesFailed;
    if (failed)
        failedIDs.insert(sourceID);
    else
        failedIDs.remove(sourceID);
    setVoicePiecesFailed(failedIDs);
}

// Sends one piece to the reader, turns the answer into evidence and stores it under the source id.
// The future yields notes only if something was stored. It yields nothing if there is no reader,
// if the piece is gone or changed, if the reading failed or placed no axis, or if the portrait was
// started over. The freshness check is optional and runs twice, before sending and before storing.
QFuture<std::optional<QStringList>> WorkspaceVoice::readVoicePiece(const VoicePiece &piece, const QString &sourceID,
                                                                   std::optional<qint64> sourceVersion,
                                                                   Freshness freshness)
{
    const std::shared_ptr<VoicePieceReading> reader = m_store.voicePieceReader();
    // A piece gone before the call is never sent.
    if (!reader || (freshness && !freshness()))
        return readyFuture<std::optional<QStringList>>(std::nullopt);
    // Comes after the early return, so that each id put in here is taken out again by finish
    // below.
    insertPieceInFlight(sourceID);
    const quint64 generation = m_resetGeneration;
    const bool admired = std::holds_alternative<VoicePiece::Admired>(piece.kind);
    const VoiceEvidenceItem::Source source = evidenceSource(piece.kind);
    // An admired passage is stored without a mode, whatever the piece says.
    const std::optional<Mode> mode = admired ? std::nullopt : piece.mode;
    // This step only builds the items. Nothing is stored until the handler below has checked that
    // the answer still applies.
    QFuture<StoredReading> reading =
        mappedFuture(reader->readPiece(piece), this,
                     [this, admired, source, mode, sourceID, sourceVersion](const VoicePieceReadingResult &result) {
                         StoredReading stored{result.notes, {}};
                         for (const VoicePieceReadingResult::AxisReading &axis : result.axes) {
                             VoiceEvidenceItem item;
                             // Admired passages count as reach and every other kind of piece as
                             // write, which keeps the two apart in the evidence.
                             item.kind = admired ? VoiceEvidenceItem::Kind::reach : VoiceEvidenceItem::Kind::write;
                             item.source = source;
                             item.axis = axis.axis;
                             item.mode = mode;
                             item.position = axis.position;
                             item.weight = confidenceWeight(axis.confidence);
                             item.recordedAt = m_store.clock().now();
                             item.sourceID = sourceID;
                             // Set for listened drafts and empty for the other pieces read in this
                             // code. The freshness check of readListenedDraft looks for this
                             // number in the stored evidence.
                             item.sourceVersion = sourceVersion;
                             if (axis.quote)
                                 item.sentences = {*axis.quote};
                             stored.items.push_back(std::move(item));
                         }
                         return stored;
                     });
    auto promise = std::make_shared<QPromise<std::optional<QStringList>>>();
    promise->start();
    detail::whenSettled<StoredReading>(
        reading, this, [this, sourceID, freshness, promise, generation](std::optional<StoredReading> stored) {
            // Every way out of the handler goes through here once. A path that skipped it would
            // leave the piece shown as in flight and its caller waiting. It captures by reference,
            // which works because it is called only while the handler runs.
            const auto finish = [&](std::optional<QStringList> notes) {
                removePieceInFlight(sourceID);
                promise->addResult(std::move(notes));
                promise->finish();
            };
            // An answer that places the piece on no axis is no reading: the quick
            // measures stay and the piece is read again by the next refresh.
            // Begun before the portrait started over: not even a failure counts.
            if (generation != m_resetGeneration) {
                finish(std::nullopt);
                return;
            }
            if (!stored || stored->items.empty()) {
                setPieceFailed(sourceID, true);
                finish(std::nullopt);
                return;
            }
            // Comes before the freshness check on purpose of order: an answer did arrive, so the
            // failure mark goes even if the piece has changed since and nothing is stored.
            setPieceFailed(sourceID, false);
            // Begun before the portrait started over, or about a
            // piece changed meanwhile: nothing is stored.
            if (generation != m_resetGeneration || (freshness && !freshness())) {
                finish(std::nullopt);
                return;
            }
            // The evidence is stored before the source is marked read, and the refresh is
            // scheduled after both. The promise finishes last, so the next job of a refresh run
            // starts with this evidence in place.
            replaceVoiceEvidence({sourceID}, stored->items);
            markVoiceSourceRead(sourceID);
            schedulePortraitRefresh();
            finish(stored->notes);
        });
    return promise->future();
}

// Reads a sample once the background model work has cleared. Everything needed is copied out of
// the sample first, because it may be changed or deleted during the wait. The notes are not used.
void WorkspaceVoice::startSampleReading(const VoiceSample &sample)
{
    const QUuid sampleID = sample.id();
    const QString text = sample.text();
    const QString cleaned = WritingSampleImporter::cleanText(text);
    const std::optional<Mode> mode = sample.mode();
    // Looks the sample up again by id and compares its raw text, so an edit or a removal makes the
    // check fail. The cleaned copy serves only as the text to send.
    const Freshness fresh = [self = QPointer(this), sampleID, text] {
        if (!self)
            return false;
        const QList<VoiceSample *> samples = self->voiceSamples();
        return std::any_of(samples.begin(), samples.end(),
                           [&](const VoiceSample *s) { return s->id() == sampleID && s->text() == text; });
    };
    // No check is needed right after the wait: readVoicePiece runs the freshness test before it
    // sends anything.
    detail::whenFinished(m_store.backgroundLLM().waitUntilClear(), this, [this, sampleID, cleaned, mode, fresh] {
        readVoicePiece(VoicePiece{VoicePiece::Sample{}, cleaned, mode}, detail::sampleSourceID(sampleID), std::nullopt,
                       fresh);
    });
}

// Reads a draft under its project's source id and drops the notes; the future finishes on any
// outcome. An evidence item with this source id and version must already be stored, otherwise the
// first freshness check fails and the draft is not sent.
QFuture<void> WorkspaceVoice::readListenedDraft(const QString &text, std::optional<Mode> mode, const QString &sourceID,
                                                qint64 version, const QUuid &draftID)
{
    // Versions are numbered per prompt: another prompt's draft may carry the
    // same number, so the draft listened to last must be this one too.
    const Freshness fresh = [self = QPointer(this), sourceID, version, draftID] {
        if (!self)
            return false;
        // Only an entry naming a different draft rejects the answer. If nothing is recorded for
        // this source, the version test below decides alone.
        if (const auto listened = self->m_listenedDrafts.constFind(sourceID);
            listened != self->m_listenedDrafts.cend() && *listened != draftID)
            return false;
        const std::vector<VoiceEvidenceItem> items = self->voiceEvidenceItems();
        // If the evidence has moved on to version 4 while version 3 was being read, no item
        // matches and the answer for version 3 is dropped.
        return std::any_of(items.begin(), items.end(), [&](const VoiceEvidenceItem &item) {
            return item.sourceID == sourceID && item.sourceVersion == version;
        });
    };
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    detail::whenSettled<std::optional<QStringList>>(
        readVoicePiece(VoicePiece{VoicePiece::Draft{}, text, mode}, sourceID, version, fresh), this,
        [done](auto) { done->finish(); });
    return done->future();
}

// Each paragraph has its own source id, built from the id of its source text, so reading one
// rewrite leaves the evidence of the others alone. The answer is kept only while the stored
// rewrite still equals the text that was sent.
QFuture<std::optional<QStringList>>
WorkspaceVoice::readSittingParagraph(const QString &rewrite, const VoiceSittingContent::ParagraphSource &source)
{
    const QString sourceID = QStringLiteral("sitting-paragraph-") + source.id;
    const Freshness fresh = [self = QPointer(this), id = source.id, rewrite] {
        if (!self)
            return false;
        const VoiceDecisions decisions = self->voiceDecisions();
        const auto found = decisions.sitting.paragraphs.find(id);
        return found != decisions.sitting.paragraphs.end() && found->second == rewrite;
    };
    return readVoicePiece(VoicePiece{VoicePiece::Paragraph{source.text, source.title}, rewrite, source.mode}, sourceID,
                          std::nullopt, fresh);
}

// Sends all own sentences in a single call and stores each placement as its own piece of evidence.
// It keeps no in-flight or failure marks: if the call fails, nothing is stored and the future
// still finishes.
QFuture<void> WorkspaceVoice::readOwnPairSentences()
{
    const std::shared_ptr<VoicePieceReading> reader = m_store.voicePieceReader();
    if (!reader)
        return detail::finishedFuture();
    std::vector<VoicePieceReading::OwnSentence> sent;
    for (const auto &[pairID, answer] : voiceDecisions().sitting.pairAnswers) {
        if (answer.answer != VoiceDecisions::SittingProgress::PairAnswer::Case::own)
            continue;
        // An answer whose pair is not in the content list is left out, since the reader needs the
        // pair along with the sentence.
        if (const std::optional<VoiceSittingContent::Pair> pair = VoiceSittingContent::pair(pairID))
            sent.push_back({*pair, answer.sentence});
    }
    if (sent.empty())
        return detail::finishedFuture();
    using Placed = std::vector<std::pair<VoicePieceReading::OwnSentence, OwnSentencePlacement>>;
    QFuture<Placed> placed = mappedFuture(
        reader->placeOwnSentences(sent), this, [sent](const std::vector<OwnSentencePlacement> &placements) {
            Placed matched;
            for (const OwnSentencePlacement &placement : placements) {
                // Placements are matched by pair id and not by position, so the reader may return
                // them in another order or leave some out. One with an id that was not sent is
                // dropped.
                const auto entry = std::find_if(sent.begin(), sent.end(),
                                                [&](const auto &s) { return s.pair.id == placement.pairID; });
                if (entry != sent.end())
                    matched.emplace_back(*entry, placement);
            }
            return matched;
        });
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const quint64 generation = m_resetGeneration;
    detail::whenSettled<Placed>(placed, this, [this, done, generation](std::optional<Placed> matched) {
        if (matched && generation == m_resetGeneration) {
            for (const auto &[entry, placement] : *matched) {
                // Fetched anew for each sentence, because the calls at the end of the loop body
                // change the stored voice data.
                const VoiceDecisions current = voiceDecisions();
                const auto &answers = current.sitting.pairAnswers;
                const auto stored = answers.find(entry.pair.id);
                // Skips a sentence that was edited, or whose pair got another kind of answer,
                // while the reader was at work. The others are still stored.
                if (stored == answers.end() ||
                    stored->second != VoiceDecisions::SittingProgress::PairAnswer::own(entry.sentence))
                    continue;
                VoiceEvidenceItem item;
                item.kind = VoiceEvidenceItem::Kind::reach;
                item.source = VoiceEvidenceItem::Source::ownSentence;
                item.axis = entry.pair.axis;
                item.position = placement.position;
                // A fixed weight, equal to that of a medium confidence reading.
                item.weight = 1.0;
                item.recordedAt = m_store.clock().now();
                // The suffix gives the sentence a source id apart from the plain pair id, so
                // replacing this evidence does not touch anything stored under the pair itself.
                item.sourceID = entry.pair.id + QStringLiteral("-own");
                item.sentences = {entry.sentence};
                replaceVoiceEvidence({item.sourceID}, {item});
                markVoiceSourceRead(item.sourceID);
            }
            // Called once after the loop, so several stored sentences lead to one delayed refresh.
            schedulePortraitRefresh();
        }
        done->finish();
    });
    return done->future();
}

} // namespace scrivet
