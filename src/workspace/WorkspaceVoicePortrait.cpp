// The written portrait: the material it is written from (kept until the voice
// data or the drafts change), whether the kept portrait is out of date, the
// single-flight write, the delayed refresh and the refresh run.

#include "workspace/WorkspaceVoice.h"

#include "llm/MappedFuture.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/voice/VoiceEvidence.h"
#include "model/voice/VoiceProfile.h"
#include "model/voice/VoiceSample.h"
#include "store/Context.h"
#include "voice/engine/VoicePortraitWriting.h"
#include "voice/engine/WritingSampleImporter.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice_p.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace scrivet {

using detail::admiredSourceID;
using detail::projectSourceID;
using detail::sampleSourceID;

namespace {

// Cuts the fraction off instead of rounding: 62.9 reads as 62, and -0.9 as 0.
QString wholeNumber(double position)
{
    return QString::number(static_cast<qint64>(std::trunc(position)));
}

// Walks the fixed list of paragraph sources and looks each one up in the stored answers, so the
// pieces come in the order of that list. A stored rewrite whose id is not in the list is left out.
std::vector<VoicePortraitMaterial::Piece> sittingPieces(const VoiceDecisions::SittingProgress &sitting)
{
    std::vector<VoicePortraitMaterial::Piece> pieces;
    for (const VoiceSittingContent::ParagraphSource &source : VoiceSittingContent::paragraphSources()) {
        const auto rewrite = sitting.paragraphs.find(source.id);
        if (rewrite != sitting.paragraphs.end())
            pieces.push_back(
                {QStringLiteral("Rewrite: ") + source.title + QStringLiteral(" (") + source.kind.toLower() + u')',
                 source.mode, rewrite->second});
    }
    if (sitting.paragraph)
        pieces.push_back({QStringLiteral("Rewrite: a weekend (story)"), Mode::narrative, *sitting.paragraph});
    // The small page carries no mode, unlike the rewrites above.
    if (sitting.smallPage)
        pieces.push_back({QStringLiteral("A small page"), std::nullopt, *sitting.smallPage});
    return pieces;
}

// Turns the stored answers into choices in the order of the pair list. A pair without an answer,
// or one that was passed, leaves no entry, so the result can be shorter than the list.
std::vector<VoicePortraitMaterial::Choice> choicesOf(const VoiceDecisions::SittingProgress &sitting)
{
    using Case = VoiceDecisions::SittingProgress::PairAnswer::Case;
    std::vector<VoicePortraitMaterial::Choice> choices;
    for (const VoiceSittingContent::Pair &pair : VoiceSittingContent::pairs()) {
        const auto answer = sitting.pairAnswers.find(pair.id);
        if (answer == sitting.pairAnswers.end())
            continue;
        // Everything but the axis starts out empty, and the switch fills in only what the answer
        // supplies. A "neither" therefore ends with no chosen and no rejected side.
        VoicePortraitMaterial::Choice choice{pair.axis, std::nullopt, std::nullopt, std::nullopt, false};
        switch (answer->second.answer) {
        case Case::left:
            choice.chosen = pair.left;
            choice.rejected = pair.right;
            break;
        case Case::right:
            choice.chosen = pair.right;
            choice.rejected = pair.left;
            break;
        case Case::neither: choice.neither = true; break;
        case Case::own: choice.ownSentence = answer->second.sentence; break;
        // This continue belongs to the for loop, not the switch: it skips the push_back below,
        // where a break would add an empty choice for the pair.
        case Case::pass: continue;
        }
        choices.push_back(std::move(choice));
    }
    return choices;
}

} // namespace

QString WorkspaceVoice::marksSummaryLine(VoiceAxis axis, const PortraitBuilder::Portrait &portrait)
{
    const auto [left, right] = poleLabels(axis);
    QStringList parts{left + u'/' + right + u':'};
    // Points into the maps of the caller's portrait, so nothing is copied. The core mark wins, and
    // the unmoded one is used only when the axis has no core mark.
    const PortraitBuilder::Mark *write = nullptr;
    if (const auto core = portrait.coreWrite.find(axis); core != portrait.coreWrite.end())
        write = &core->second;
    else if (const auto unmoded = portrait.unmodedWrite.find(axis); unmoded != portrait.unmodedWrite.end())
        write = &unmoded->second;
    if (write)
        parts.append(QStringLiteral("writes ") + wholeNumber(write->position) +
                     (write->inked ? QStringLiteral(" (confirmed)") : QString()));
    if (const auto registers = portrait.registerWrite.find(axis); registers != portrait.registerWrite.end()) {
        std::vector<std::pair<QString, double>> marks;
        for (const auto &[mode, mark] : registers->second)
            marks.emplace_back(rawValue(mode), mark.position);
        // Sorting by the mode's raw name fixes the order of the words, whatever order the map
        // holds its modes in.
        std::sort(marks.begin(), marks.end());
        for (const auto &[raw, position] : marks)
            parts.append(raw + u' ' + wholeNumber(position));
    }
    if (const auto reach = portrait.reach.find(axis); reach != portrait.reach.end())
        parts.append(QStringLiteral("reaches ") + wholeNumber(reach->second.position));
    return parts.join(u' ');
}

// Gathers the numbers that cachedMaterial compares to decide whether its copy still holds. Each
// kind of stored data the material is built from needs an entry here; leave one out and a change
// to that data would go unnoticed.
std::vector<quint64> WorkspaceVoice::materialStamps() const
{
    const store::Context &context = m_store.modelContext();
    return {static_cast<quint64>(m_voiceRevision),
            context.changeStamp(VoiceProfile::staticEntity()),
            context.changeStamp(VoiceSample::staticEntity()),
            context.changeStamp(VoiceEvidence::staticEntity()),
            context.changeStamp(Project::staticEntity()),
            context.changeStamp(Draft::staticEntity())};
}

// Returns the kept material while the stamps match and otherwise builds it anew. The reference
// points into an object that the next rebuild replaces, so use it at once and don't hold it across
// changes to the voice data.
const WorkspaceVoice::MaterialCache &WorkspaceVoice::cachedMaterial() const
{
    // The stamps are taken before any data is read. A change that came in during the gathering
    // would then differ from them at the next call and cause a rebuild, instead of being hidden.
    std::vector<quint64> stamps = materialStamps();
    if (m_materialCache && m_materialCache->stamps == stamps)
        return *m_materialCache;

    auto cache = std::make_unique<MaterialCache>();
    cache->stamps = std::move(stamps);
    const VoiceDecisions decisions = voiceDecisions();
    cache->evidence = voiceEvidenceItems();
    VoicePortraitMaterial &material = cache->material;
    material.pieces = sittingPieces(decisions.sitting);
    for (const VoiceSample *sample : voiceSamples())
        material.pieces.push_back({QStringLiteral("Their page: ") + sample->displayTitle(), sample->mode(),
                                   WritingSampleImporter::cleanText(sample->text())});

    // A project counts only if some evidence item came from its draft. When no item did, the set
    // stays empty and the projects are not fetched.
    QSet<QString> draftSources;
    for (const VoiceEvidenceItem &item : cache->evidence) {
        if (item.source == VoiceEvidenceItem::Source::draft)
            draftSources.insert(item.sourceID);
    }
    if (!draftSources.isEmpty()) {
        for (const Project *project : m_store.modelContext().fetch<Project>()) {
            if (!draftSources.contains(projectSourceID(project->id())))
                continue;
            const Draft *draft = detail::newestLiveDraft(*project);
            // Checked at each build, so a draft marked as not in the writer's voice drops out of
            // the material even while evidence from it is still stored.
            if (!draft || draft->notInMyVoice())
                continue;
            const QString text = detail::writersOwnText(*project, *draft);
            if (!text.isEmpty())
                material.pieces.push_back(
                    {QStringLiteral("Their draft: ") + project->title(), detail::listeningMode(*project), text});
        }
    }

    material.choices = choicesOf(decisions.sitting);
    // The texts come from the fixed list, in its order; the decisions hold only the ids. An id
    // that is not in the list adds nothing.
    for (const VoiceSittingContent::Refusal &refusal : VoiceSittingContent::refusals()) {
        if (decisions.wonts.contains(refusal.id))
            material.refusals.append(refusal.text);
    }
    for (const VoiceDecisions::AdmiredPassage &passage : decisions.admired)
        material.admired.push_back({passage.author.isEmpty() ? QStringLiteral("An admired passage")
                                                             : QStringLiteral("Admired: ") + passage.author,
                                    std::nullopt, passage.text});
    material.corrections = decisions.blindTestGiveaways();
    // The marks summary is still empty at this point. portraitMaterial fills it in on its own
    // copy, so the fingerprint kept here is taken without it.
    cache->fingerprint = material.fingerprint();
    m_materialCache = std::move(cache);
    return *m_materialCache;
}

// Adds the marks to a copy of the cached material. They are built from the evidence and the
// current time, so they are worked out afresh at each call while the pieces and texts come from
// the cache.
VoicePortraitMaterial WorkspaceVoice::portraitMaterial() const
{
    const MaterialCache &cache = cachedMaterial();
    VoicePortraitMaterial material = cache.material;
    const PortraitBuilder::Portrait portrait =
        PortraitBuilder::build(cache.evidence, voiceDecisions(), m_store.clock().now());
    // Each listed axis gets a line, including those without any marks.
    for (const auto &[axis, raw] : RawEnum<VoiceAxis>::cases)
        material.marksSummary.append(marksSummaryLine(axis, portrait));
    return material;
}

// Compares the fingerprint stored with the kept portrait against that of the current material.
// Without a profile or a kept portrait there is nothing to be out of date, so the answer is false.
bool WorkspaceVoice::isPortraitStale() const
{
    const VoiceProfile *profile = fetchVoiceProfile();
    if (!profile)
        return false;
    const std::optional<VoicePortraitReading> reading = profile->reading();
    return reading && cachedMaterial().fingerprint != reading->materialFingerprint;
}

// Runs one write at a time. A call during a write only marks the state dirty, and the running
// write makes another pass when it ends, so any number of such calls lead to one further pass.
// That pass is unforced and stops early if the fingerprint still matches. Force skips only the
// fingerprint comparison, not the checks for a writer, a running write or empty material.
QFuture<void> WorkspaceVoice::writeVoicePortrait(bool force)
{
    const std::shared_ptr<VoicePortraitWriting> writer = m_store.voicePortraitWriter();
    if (!writer)
        return detail::finishedFuture();
    // The future returned here is already finished: this caller does not wait for the running
    // write or for the pass it has asked for.
    if (m_voicePortraitInFlight) {
        setVoicePortraitDirty(true);
        return detail::finishedFuture();
    }
    const VoicePortraitMaterial material = portraitMaterial();
    // Refusals, corrections and marks alone are not enough to write from. At least one piece,
    // choice or admired passage is needed.
    if (material.pieces.empty() && material.choices.empty() && material.admired.empty())
        return detail::finishedFuture();
    if (!force) {
        const VoiceProfile *profile = fetchVoiceProfile();
        const std::optional<VoicePortraitReading> kept = profile ? profile->reading() : std::nullopt;
        if (kept && kept->materialFingerprint == material.fingerprint())
            return detail::finishedFuture();
    }
    // Both flags are set before the writer is called, so a request that arrives from here on sees
    // the write in flight and marks it dirty for the next pass.
    setVoicePortraitInFlight(true);
    setVoicePortraitDirty(false);
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<VoicePortraitReading> written = mappedFuture(writer->writePortrait(material), this,
                                                         [](const VoicePortraitReading &reading) { return reading; });
    // Remembered so that the handler can tell whether a start over happened while the writer was
    // at work.
    const quint64 generation = m_resetGeneration;
    detail::whenSettled<VoicePortraitReading>(
        written, this, [this, done, generation](std::optional<VoicePortraitReading> reading) {
            // A portrait (or a failure) from the material before a start over
            // is dropped; a write asked for since still runs.
            const bool current = generation == m_resetGeneration;
            if (current && reading) {
                setVoicePortraitFailed(false);
                if (VoiceProfile *profile = fetchVoiceProfile()) {
                    profile->setReading(*reading);
                    profile->updatedAt.set(m_store.clock().now());
                    saveVoice(u"voice-portrait");
                    raiseRevision();
                }
            } else if (current) {
                // The failure flag changes only for a write of the current generation. The earlier
                // portrait stays in the profile, and voiceReadingFailureNote reports the failure.
                setVoicePortraitFailed(true);
            }
            // Must be cleared before the follow-up call below. Otherwise that call would find a
            // write in flight, mark the state dirty again and return without writing.
            setVoicePortraitInFlight(false);
            if (!m_voicePortraitDirty) {
                done->finish();
                return;
            }
            // Cleared here as well because the follow-up call can return early, for instance on a
            // matching fingerprint, before it reaches its own clearing of the flag.
            setVoicePortraitDirty(false);
            // The first caller's future finishes only after the follow-up pass, and that pass in
            // turn waits for any further one.
            detail::whenFinished(writeVoicePortrait(false), this, [done] { done->finish(); });
        });
    return done->future();
}

// Puts off the write until the requests calm down: each call cancels the task before it and starts
// the delay again. With a delay of 5 seconds and calls at 0 and 2 seconds, the first timer finds
// its flag set at 5 and does nothing, and the second goes on at 7.
void WorkspaceVoice::schedulePortraitRefresh(std::chrono::milliseconds delay)
{
    if (!m_store.voicePortraitWriter())
        return;
    if (m_portraitRefreshTask)
        *m_portraitRefreshTask = true;
    // True once the task is cancelled or has begun its write.
    auto task = std::make_shared<bool>(false);
    // The flag is shared by the member and the two callbacks. When a later call replaces the
    // member, the older callbacks still hold their own flag and can see that they were cancelled.
    m_portraitRefreshTask = task;
    m_store.continuousClock().after(delay, this, [this, task] {
        if (*task)
            return;
        // A second wait, of unknown length, lets the background model work clear first. The task
        // can be cancelled during it, so the flag is tested again afterwards.
        detail::whenFinished(m_store.backgroundLLM().waitUntilClear(), this, [this, task] {
            if (*task)
                return;
            *task = true;
            // The flag is already true here, so hasPendingPortraitRefresh reports nothing pending
            // once the write begins.
            writeVoicePortrait(false);
        });
    });
}

// True through both waits, the delay and the background work; false once the task has been
// cancelled or has begun to write.
bool WorkspaceVoice::hasPendingPortraitRefresh() const
{
    return m_portraitRefreshTask && !*m_portraitRefreshTask;
}

// Collects the work of a refresh as functions without starting any of it; runJobs calls them one
// by one. The readings come first and the portrait last, so that it is written from the evidence
// they store. The jobs run after this method has returned, so they hold copies of the texts and
// ids instead of references to its locals.
std::vector<WorkspaceVoice::Job> WorkspaceVoice::refreshJobs()
{
    const VoiceDecisions decisions = voiceDecisions();
    // readVoicePiece marks a source as read only after storing its evidence, so a piece whose
    // reading failed or was dropped is taken up again here.
    const auto unread = [&](const QString &sourceID) { return !decisions.modelReadSources.contains(sourceID); };
    // Drops the notes and finishes on success and failure alike, so one failed reading does not
    // stop the rest of the run.
    const auto silent = [](QFuture<std::optional<QStringList>> reading, QObject *context) {
        auto done = std::make_shared<QPromise<void>>();
        done->start();
        detail::whenSettled<std::optional<QStringList>>(reading, context, [done](auto) { done->finish(); });
        return done->future();
    };
    std::vector<Job> jobs;
    const VoiceDecisions::SittingProgress &sitting = decisions.sitting;
    for (const VoiceSittingContent::ParagraphSource &source : VoiceSittingContent::paragraphSources()) {
        const auto rewrite = sitting.paragraphs.find(source.id);
        // The id must be spelled as in readSittingParagraph, which marks the source read under it.
        // If the two differed, the paragraph would be read again at every refresh.
        if (rewrite != sitting.paragraphs.end() && unread(QStringLiteral("sitting-paragraph-") + source.id))
            jobs.push_back([this, silent, source, text = rewrite->second] {
                return silent(readSittingParagraph(text, source), this);
            });
    }
    if (sitting.smallPage && unread(QStringLiteral("sitting-small-page"))) {
        jobs.push_back([this, silent, page = *sitting.smallPage] {
            // The check can run after this object is gone, hence the guarded pointer. It also
            // fails when the stored page no longer equals the text that was sent.
            const Freshness fresh = [self = QPointer(this), page] {
                return self && self->voiceDecisions().sitting.smallPage == page;
            };
            const VoicePiece piece{VoicePiece::SmallPage{VoiceSittingContent::smallPage().options.value(0)}, page,
                                   std::nullopt};
            return silent(readVoicePiece(piece, QStringLiteral("sitting-small-page"), std::nullopt, fresh), this);
        });
    }
    const std::optional<VoiceSittingContent::ParagraphSource> weekend =
        VoiceSittingContent::paragraphSource(u"weekend");
    // The reader is given the source text along with the rewrite, so without the weekend source
    // there is no job.
    if (sitting.paragraph && unread(QStringLiteral("sitting-paragraph")) && weekend) {
        jobs.push_back([this, silent, text = *sitting.paragraph, source = weekend->text] {
            const VoicePiece piece{VoicePiece::Paragraph{source, QStringLiteral("A weekend")}, text, Mode::narrative};
            return silent(readVoicePiece(piece, QStringLiteral("sitting-paragraph"), std::nullopt), this);
        });
    }
    for (const VoiceSample *sample : voiceSamples()) {
        const QString sourceID = sampleSourceID(sample->id());
        if (!unread(sourceID))
            continue;
        const VoicePiece piece{VoicePiece::Sample{}, WritingSampleImporter::cleanText(sample->text()), sample->mode()};
        // Compares the sample's raw text, although the cleaned text is what gets sent. Only copies
        // are held, since the sample may be deleted before its job comes up.
        const Freshness fresh = [self = QPointer(this), id = sample->id(), text = sample->text()] {
            if (!self)
                return false;
            const QList<VoiceSample *> samples = self->voiceSamples();
            return std::any_of(samples.begin(), samples.end(),
                               [&](const VoiceSample *s) { return s->id() == id && s->text() == text; });
        };
        jobs.push_back([this, silent, piece, sourceID, fresh] {
            return silent(readVoicePiece(piece, sourceID, std::nullopt, fresh), this);
        });
    }
    for (const VoiceDecisions::AdmiredPassage &passage : decisions.admired) {
        const QString sourceID = admiredSourceID(passage.id);
        if (!unread(sourceID))
            continue;
        const VoicePiece piece{VoicePiece::Admired{passage.author}, passage.text, std::nullopt};
        // A passage removed (or the portrait started over) while it was read
        // gets nothing.
        const Freshness fresh = [self = QPointer(this), id = passage.id, text = passage.text] {
            if (!self)
                return false;
            const VoiceDecisions d = self->voiceDecisions();
            return std::any_of(d.admired.begin(), d.admired.end(),
                               [&](const VoiceDecisions::AdmiredPassage &p) { return p.id == id && p.text == text; });
        };
        jobs.push_back([this, silent, piece, sourceID, fresh] {
            return silent(readVoicePiece(piece, sourceID, std::nullopt, fresh), this);
        });
    }
    const std::vector<VoiceEvidenceItem> evidence = voiceEvidenceItems();
    for (const Project *project : m_store.modelContext().fetch<Project>()) {
        const QString sourceID = projectSourceID(project->id());
        // Drafts go by the failed set, not by the read marks: a refresh retries only those whose
        // last reading failed.
        if (!m_voicePiecesFailed.contains(sourceID))
            continue;
        const auto item = std::find_if(evidence.begin(), evidence.end(),
                                       [&](const VoiceEvidenceItem &i) { return i.sourceID == sourceID; });
        // readListenedDraft checks its answer against the version in the evidence, so a draft
        // without a versioned item cannot be retried.
        if (item == evidence.end() || !item->sourceVersion)
            continue;
        const Draft *draft = detail::newestLiveDraft(*project);
        if (!draft || draft->notInMyVoice())
            continue;
        // The job needs no silent wrapper, because readListenedDraft already returns a future that
        // finishes whatever the outcome.
        jobs.push_back([this, text = detail::writersOwnText(*project, *draft), mode = detail::listeningMode(*project),
                        sourceID, version = *item->sourceVersion,
                        draftID = draft->id()] { return readListenedDraft(text, mode, sourceID, version, draftID); });
    }
    const bool anyOwn = std::any_of(sitting.pairAnswers.begin(), sitting.pairAnswers.end(), [](const auto &entry) {
        return entry.second.answer == VoiceDecisions::SittingProgress::PairAnswer::Case::own;
    });
    // There is no read mark to test here: while any pair is answered with an own sentence, each
    // refresh places these sentences again.
    if (anyOwn)
        jobs.push_back([this] { return readOwnPairSentences(); });
    jobs.push_back([this] {
        // The readings before this job each schedule a delayed refresh when they store something.
        // Cancelling the last one here keeps a second write from following this one.
        if (m_portraitRefreshTask)
            *m_portraitRefreshTask = true;
        // Forced, so that a refresh writes the portrait even if the material has not changed.
        return writeVoicePortrait(true);
    });
    return jobs;
}

// The progress value doubles as the sign that a run is under way, so a second call returns a
// finished future and starts nothing. The total includes the closing portrait write and is
// therefore at least 1.
QFuture<void> WorkspaceVoice::refreshVoicePortrait()
{
    if (m_voiceRefreshProgress)
        return detail::finishedFuture();
    auto jobs = std::make_shared<std::vector<Job>>(refreshJobs());
    setVoiceRefreshProgress(Progress{0, static_cast<qint64>(jobs->size())});
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    runJobs(jobs, 0, done);
    return done->future();
}

// Starts one job and calls itself for the next when that one has finished, so two jobs of a run do
// not overlap. The shared pointers keep the list and the promise alive between the steps. Three
// jobs move the progress from 0 of 3 to 3 of 3, after which it is cleared.
void WorkspaceVoice::runJobs(std::shared_ptr<std::vector<Job>> jobs, size_t next, std::shared_ptr<QPromise<void>> done)
{
    if (next == jobs->size()) {
        // Clearing the progress is what allows the next refresh to start.
        setVoiceRefreshProgress(std::nullopt);
        done->finish();
        return;
    }
    const quint64 generation = m_resetGeneration;
    detail::whenFinished((*jobs)[next](), this, [this, jobs, next, done, generation] {
        // The portrait started over: the rest of the run was gathered from the
        // old material, and the start over already cleared the progress.
        if (generation != m_resetGeneration) {
            // The caller's future still has to finish. The progress is left alone, since a newer
            // run may have set it by now.
            done->finish();
            return;
        }
        setVoiceRefreshProgress(Progress{static_cast<qint64>(next + 1), static_cast<qint64>(jobs->size())});
        runJobs(jobs, next + 1, done);
    });
}

// Failed pieces take precedence over a failed portrait, so only one note is given at a time. One
// failed piece uses the singular sentence and three begin with "3 pieces"; with neither kind of
// failure there is no note.
std::optional<QString> WorkspaceVoice::voiceReadingFailureNote() const
{
    const qsizetype failed = m_voicePiecesFailed.size();
    if (failed == 1)
        return QStringLiteral("One piece didn't come back from its reading. Its marks come from quick counts for now.");
    if (failed >= 2)
        return QString::number(failed) +
            QStringLiteral(" pieces didn't come back from their readings. Their marks come from quick counts for now.");
    if (m_voicePortraitFailed)
        return QStringLiteral("I couldn't finish writing your portrait just now. The marks are current; the words "
                              "above are from before.");
    return std::nullopt;
}

} // namespace scrivet
