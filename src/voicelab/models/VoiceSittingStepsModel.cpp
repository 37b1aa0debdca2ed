/*
 * Drives three steps of a voice sitting: rewriting sample paragraphs, writing a small page and
 * checking refusals. Each model loads stored decisions in appeared(), holds edits in its own
 * members, and writes to the workspace only when the writer keeps, passes or asks for the
 * portrait. Keeping a paragraph or page can also start a reading that finishes later; a generation
 * number taken at the keep lets its callback recognise that a newer keep has overtaken it. State
 * changes are announced through changed(), and a step is left through the onDone callback.
 */
#include "voicelab/models/VoiceSittingStepsModel.h"

#include "core/Clock.h"
#include "core/WhenFinished.h"
#include "voice/engine/SentenceSplit.h"
#include "voice/engine/VoiceLabEvidence.h"
#include "voice/engine/VoicePiece.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice.h"

#include <QPointer>

namespace scrivet {

namespace {

const QString weekend = QStringLiteral("weekend");

} // namespace

// Paragraphs.

VoiceSittingParagraphsModel::VoiceSittingParagraphsModel(WorkspaceStore &workspace, std::function<void()> onDone,
                                                         QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_onDone(std::move(onDone))
{
}

QString VoiceSittingParagraphsModel::tooCloseNote()
{
    return QStringLiteral("Kept. Most of it is still my paragraph, so I haven't read it as yours. Change more of it "
                          "if you'd like it to count.");
}

QString VoiceSittingParagraphsModel::unreadNote()
{
    return QStringLiteral("Kept. I couldn't read it closely just now, but it still counts toward your portrait.");
}

QString VoiceSittingParagraphsModel::invitation()
{
    return QStringLiteral("I'll respond once you keep it. Each one tells me how you write a different kind of thing "
                          "— a story, a reflection, an argument, a letter.");
}

void VoiceSittingParagraphsModel::appeared()
{
    // Rebuilt from the stored paragraphs, so edits that were never kept are dropped here.
    m_texts.clear();
    for (const auto &[id, text] : m_workspace.voice().voiceDecisions().sitting.paragraphs)
        m_texts.insert(id, text);
    m_selectedID = weekend;
    // m_generation is deliberately not cleared with these: if counting restarted at 1, a reading
    // still out from an earlier keep could match a new keep's number and be taken for its result.
    m_notes.clear();
    m_reading.clear();
    m_tooClose.clear();
    emit changed();
}

void VoiceSittingParagraphsModel::select(const QString &sourceID)
{
    m_selectedID = sourceID;
    emit changed();
}

VoiceSittingContent::ParagraphSource VoiceSittingParagraphsModel::selectedSource() const
{
    if (std::optional<VoiceSittingContent::ParagraphSource> found = VoiceSittingContent::paragraphSource(m_selectedID))
        return *found;
    // The dereference is unchecked, so the built-in paragraph sources must go on including
    // "weekend".
    return *VoiceSittingContent::paragraphSource(weekend);
}

QString VoiceSittingParagraphsModel::workingText() const
{
    const VoiceSittingContent::ParagraphSource source = selectedSource();
    // A source without a working version shows its plain paragraph. The lookup goes by source.id
    // rather than m_selectedID, so an unknown selection reads and writes the text of "weekend".
    return m_texts.value(source.id, source.text);
}

void VoiceSittingParagraphsModel::setWorkingText(const QString &text)
{
    m_texts.insert(selectedSource().id, text);
    emit changed();
}

std::optional<QString> VoiceSittingParagraphsModel::keptVersion() const
{
    // Held in one local so that find() and end() work on the same container.
    const auto paragraphs = m_workspace.voice().voiceDecisions().sitting.paragraphs;
    const auto found = paragraphs.find(selectedSource().id);
    if (found == paragraphs.end())
        return std::nullopt;
    return found->second;
}

bool VoiceSittingParagraphsModel::isKept(const QString &sourceID) const
{
    return m_workspace.voice().voiceDecisions().sitting.paragraphs.contains(sourceID);
}

std::optional<VoiceSittingContent::ParagraphSource> VoiceSittingParagraphsModel::nextSource() const
{
    const auto paragraphs = m_workspace.voice().voiceDecisions().sitting.paragraphs;
    // With sources A, B and C, where A is kept and B is selected, this gives C. Once C is kept too
    // there is no next source, even if B is still unkept, because the selected one is never
    // offered.
    for (const VoiceSittingContent::ParagraphSource &source : VoiceSittingContent::paragraphSources())
        if (!paragraphs.contains(source.id) && source.id != m_selectedID)
            return source;
    return std::nullopt;
}

bool VoiceSittingParagraphsModel::showsOnward() const
{
    const std::optional<QString> kept = keptVersion();
    // Compares whole texts, so a single edit after a keep hides the onward choices, and undoing
    // that edit brings them back.
    return kept && *kept == workingText();
}

QString VoiceSittingParagraphsModel::tryTitle() const
{
    const std::optional<VoiceSittingContent::ParagraphSource> next = nextSource();
    return next ? QStringLiteral("Try ") + next->title.toLower() + QStringLiteral(" →") : QString();
}

void VoiceSittingParagraphsModel::tryNext()
{
    if (const std::optional<VoiceSittingContent::ParagraphSource> next = nextSource())
        select(next->id);
}

bool VoiceSittingParagraphsModel::canKeep() const
{
    // An exact comparison: even one added space makes the version different enough to keep.
    // Whether it counts as the writer's own is decided later, by keepSittingParagraph().
    return workingText() != selectedSource().text;
}

void VoiceSittingParagraphsModel::keep()
{
    if (!canKeep())
        return;
    // Source and version are taken once, so the text stored and the text sent for reading are the
    // same.
    const VoiceSittingContent::ParagraphSource source = selectedSource();
    const QString version = workingText();
    WorkspaceVoice &voice = m_workspace.voice();
    // False means the version was too close to the plain paragraph to be read as the writer's;
    // margin() then reports tooClose.
    const bool counted = voice.keepSittingParagraph(version, source);
    // Any reading still out for this source is stale from here on.
    const quint64 generation = ++m_generation[source.id];
    if (counted)
        m_tooClose.remove(source.id);
    else
        m_tooClose.insert(source.id);
    // Notes on the previous version must not stand beside the new one.
    m_notes.remove(source.id);
    if (!counted) {
        // An earlier reading may still be out. The new generation makes its callback return early,
        // before it clears this mark, so without this line the margin would stay on "reading" for
        // good.
        m_reading.remove(source.id);
        emit changed();
        return;
    }
    m_reading.insert(source.id);
    emit changed();
    // The callback carries the source's id because the writer may have selected another source by
    // the time the reading returns.
    whenFinished(this, voice.readSittingParagraph(version, source),
                 [this, id = source.id, generation](const std::optional<QStringList> &notes) {
                     // If a source is kept twice, its readings carry generations 1 and 2. When the
                     // first returns it finds 2, and leaves m_reading set because the second is
                     // still out.
                     if (m_generation.value(id) != generation)
                         return;
                     // A reading without a result is stored as an empty list, not left out, so
                     // margin() still moves on to notes; an empty list there means the paragraph
                     // could not be read.
                     m_notes.insert(id, notes.value_or(QStringList()));
                     m_reading.remove(id);
                     emit changed();
                 });
}

QString VoiceSittingParagraphsModel::passTitle() const
{
    return m_workspace.voice().voiceDecisions().sitting.paragraphs.empty() ? QStringLiteral("Pass on these")
                                                                           : QStringLiteral("That's enough");
}

void VoiceSittingParagraphsModel::passOn()
{
    // A pass is recorded only when no paragraph was kept. Otherwise the button reads "That's
    // enough" and just leaves the step.
    if (m_workspace.voice().voiceDecisions().sitting.paragraphs.empty())
        m_workspace.voice().passSittingParagraphs();
    if (m_onDone)
        m_onDone();
}

void VoiceSittingParagraphsModel::onward()
{
    if (m_onDone)
        m_onDone();
}

VoiceSittingParagraphsModel::Margin VoiceSittingParagraphsModel::margin() const
{
    // keep() and its callback leave a source in at most one of these three sets. A source in none
    // shows the invitation, which includes a kept one after appeared() has cleared them.
    const QString id = selectedSource().id;
    if (m_reading.contains(id))
        return Margin::reading;
    if (m_tooClose.contains(id))
        return Margin::tooClose;
    if (m_notes.contains(id))
        return Margin::notes;
    return Margin::invitation;
}

QStringList VoiceSittingParagraphsModel::notes() const
{
    return m_notes.value(selectedSource().id);
}

// The small page.

VoiceSittingSmallPageModel::VoiceSittingSmallPageModel(WorkspaceStore &workspace, std::function<void()> onDone,
                                                       QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_onDone(std::move(onDone))
{
}

QString VoiceSittingSmallPageModel::unreadNote()
{
    return VoiceSittingParagraphsModel::unreadNote();
}

void VoiceSittingSmallPageModel::appeared()
{
    // With no kept page m_text is left alone, so a draft survives a return to this step for as
    // long as the model lives.
    if (const std::optional<QString> kept = m_workspace.voice().voiceDecisions().sitting.smallPage)
        m_text = *kept;
    m_option = 0;
    m_note.reset();
    emit changed();
}

QString VoiceSittingSmallPageModel::prompt() const
{
    const QStringList &options = VoiceSittingContent::smallPage().options;
    // m_option only counts up, and the remainder wraps it: with 3 options, a count of 4 shows the
    // one at index 1. The empty check also prevents a division by zero.
    return options.isEmpty() ? QString() : options.at(m_option % options.size());
}

void VoiceSittingSmallPageModel::nextPrompt()
{
    m_option += 1;
    emit changed();
}

void VoiceSittingSmallPageModel::setText(const QString &text)
{
    m_text = text;
    emit changed();
}

qsizetype VoiceSittingSmallPageModel::sentenceCount() const
{
    return splitIntoSentences(m_text).sentences.size();
}

qsizetype VoiceSittingSmallPageModel::completeSentences() const
{
    const SentenceSplit split = splitIntoSentences(m_text);
    // A last sentence still being written is not counted: three sentences with the third
    // unfinished give 2. The empty check keeps the result from falling to -1.
    return split.sentences.size() - (split.lastIsUnfinished && !split.sentences.isEmpty() ? 1 : 0);
}

qsizetype VoiceSittingSmallPageModel::ceiling() const
{
    return VoiceSittingContent::smallPage().sentenceCeiling;
}

qsizetype VoiceSittingSmallPageModel::dotCount() const
{
    // There are at least as many dots as the ceiling, and more once the page runs past it: with a
    // ceiling of 4, two sentences show 4 dots and six show 6. An unfinished sentence gets a dot as
    // well, though not a filled one.
    return std::max(sentenceCount(), ceiling());
}

QString VoiceSittingSmallPageModel::ceilingNote() const
{
    const qsizetype complete = completeSentences();
    // The first test keeps an empty page without a note even if the ceiling were 0. With a ceiling
    // of 4, three finished sentences give no note, four give the "That's the ceiling" one and five
    // the "Past the ceiling" one.
    if (complete < 1 || complete < ceiling())
        return {};
    return complete > ceiling() ? QStringLiteral("Past the ceiling — keep going if it's flowing.")
                                : QStringLiteral("That's the ceiling. Stop here or keep going; either tells me "
                                                 "something.");
}

QString VoiceSittingSmallPageModel::sentenceCountLabel(qsizetype count, qsizetype ceiling)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" sentence") : QStringLiteral(" sentences")) +
        QStringLiteral(" of about ") + QString::number(ceiling);
}

bool VoiceSittingSmallPageModel::showsOnward() const
{
    const std::optional<QString> kept = m_workspace.voice().voiceDecisions().sitting.smallPage;
    // A kept but empty page does not open the way onward.
    return kept && *kept == m_text && !m_text.isEmpty();
}

bool VoiceSittingSmallPageModel::canKeep() const
{
    return completeSentences() >= 1;
}

void VoiceSittingSmallPageModel::keep()
{
    if (!canKeep())
        return;
    // Copied before anything is stored, so that the evidence, the reading and the freshness check
    // all use the same prompt and page.
    const QString shownPrompt = prompt();
    const QString page = m_text;
    WorkspaceVoice &voice = m_workspace.voice();
    // Must come before the reading starts, since the freshness check below compares against the
    // stored page.
    voice.keepSmallPage(page);
    // Both ids are named, so the overrun evidence is replaced along with the page's own rather
    // than left over from an earlier keep.
    voice.replaceVoiceEvidence({QString::fromLatin1(evidenceID), QString::fromLatin1(overrunID)},
                               PortraitBuilder::smallPageEvidence(page, m_workspace.clock().now()));
    const quint64 generation = ++m_generation;
    m_reading = true;
    emit changed();
    // Handed to the workspace, which may call it after this model or the voice object is gone. It
    // therefore captures no `this` and holds the voice through a QPointer, answering false once
    // that is null. It goes by the page's text, while m_generation below guards this model's own
    // state.
    const WorkspaceVoice::Freshness fresh = [self = QPointer(&voice), page] {
        return self && self->voiceDecisions().sitting.smallPage == page;
    };
    const QFuture<std::optional<QStringList>> reading =
        voice.readVoicePiece(VoicePiece{VoicePiece::SmallPage{shownPrompt}, page, std::nullopt},
                             QString::fromLatin1(evidenceID), std::nullopt, fresh);
    whenFinished(this, reading, [this, generation](const std::optional<QStringList> &notes) {
        // A reading overtaken by a later keep changes nothing.
        if (generation != m_generation)
            return;
        // Only the first note is shown. No result and an empty list both fall back to the unread
        // note.
        m_note = notes && !notes->isEmpty() ? notes->first() : unreadNote();
        m_reading = false;
        emit changed();
    });
}

void VoiceSittingSmallPageModel::pass()
{
    m_workspace.voice().passSmallPage();
    if (m_onDone)
        m_onDone();
}

void VoiceSittingSmallPageModel::onward()
{
    if (m_onDone)
        m_onDone();
}

// Refusals.

VoiceSittingRefusalsModel::VoiceSittingRefusalsModel(WorkspaceStore &workspace, std::function<void()> onDone,
                                                     QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_onDone(std::move(onDone))
{
}

QString VoiceSittingRefusalsModel::nothingYet()
{
    return QStringLiteral("Nothing yet. If none of these bother you, say so. That's an answer too.");
}

void VoiceSittingRefusalsModel::appeared()
{
    // A working copy: toggling changes only this set until seePortrait() records it.
    m_checked = m_workspace.voice().voiceDecisions().wonts;
    emit changed();
}

void VoiceSittingRefusalsModel::toggle(const QString &id)
{
    // erase() returns how many entries it removed, so 0 means the id was not checked and has to be
    // added.
    if (!m_checked.erase(id))
        m_checked.insert(id);
    emit changed();
}

QStringList VoiceSittingRefusalsModel::notes() const
{
    QStringList notes;
    // Walking the built-in refusals gives their order rather than the set's. A checked id that
    // matches none of them adds no note, but stays in m_checked and is recorded again with the
    // rest.
    for (const VoiceSittingContent::Refusal &refusal : VoiceSittingContent::refusals())
        if (m_checked.contains(refusal.id))
            notes << refusal.note;
    return notes;
}

void VoiceSittingRefusalsModel::seePortrait()
{
    WorkspaceVoice &voice = m_workspace.voice();
    // Recorded before the refresh is scheduled, so the new portrait can take these refusals into
    // account.
    voice.recordRefusals(m_checked);
    voice.schedulePortraitRefresh(WorkspaceVoice::portraitRefreshDelay);
    if (m_onDone)
        m_onDone();
}

} // namespace scrivet
