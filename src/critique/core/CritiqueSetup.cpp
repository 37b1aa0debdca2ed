/*
 * Works out what a critique screen opens with: the samples on offer, the text and kind of writing
 * to read, and the first section to show. The piece, its drafts and its readings are asked for
 * through the source callbacks at the moment of each call, so a change of piece needs no notice
 * here. Choosing the section both reads and updates the shared memory of seen readings and last
 * sections, so two calls in a row can answer differently.
 */
#include "critique/core/CritiqueSetup.h"

#include "brief/engine/AcademicPaper.h"
#include "core/RawEnum.h"
#include "core/Text.h"
#include "critique/engine/FixtureCatalog.h"
#include "critique/engine/FixtureLoader.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"

namespace scrivet {

CritiqueSetup::CritiqueSetup(Sources sources, std::shared_ptr<CritiqueSectionMemory> memory, QObject *parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_memory(std::move(memory))
{
}

void CritiqueSetup::loadSamples(const FixtureLoader &loader)
{
    // Filled only when the load succeeds, so a failure replaces earlier samples with an empty list
    // and a sentence.
    QList<SampleFixture> samples;
    std::optional<QString> error;
    try {
        samples = FixtureCatalog::load(loader);
    } catch (const FixtureLoader::LoadError &failure) {
        error = QStringLiteral("Could not load samples: ") + failure.description();
    } catch (const FixtureCatalog::CatalogError &failure) {
        error = QStringLiteral("Could not load samples: ") + failure.description();
    }
    if (m_samples == samples && m_sampleLoadError == error)
        return;
    m_samples = samples;
    m_sampleLoadError = error;
    emit samplesChanged();
}

std::optional<CritiqueSetup::SeededDraft> CritiqueSetup::seededDraft() const
{
    Project *project = m_sources.piece();
    if (!project)
        return std::nullopt;
    SeededDraft seeded;
    // A newest draft holding only white space falls through to the seed text, as a missing draft
    // does.
    Draft *newest = m_sources.newestLiveDraft();
    if (newest && !text::isBlank(newest->body()))
        seeded.body = newest->body();
    else if (!text::isBlank(project->seedText()))
        seeded.body = project->seedText();
    else
        return std::nullopt;
    seeded.writingType = enumFromRaw<WritingType>(project->writingTypeRaw()).value_or(WritingType::studentApplication);
    return seeded;
}

CritiqueSection CritiqueSetup::chooseInitialSection(bool streaming)
{
    CritiqueResult *latest = m_sources.latestReading();
    // With no reading at all there is nothing unseen, so a paper without one does not open on the
    // rubric.
    const bool seen = !latest || m_memory->seenReadings.contains(latest->id());
    Project *project = m_sources.piece();
    const bool academic = project && isAcademicPaper(*project);
    std::optional<CritiqueSection> remembered;
    if (project) {
        if (auto found = m_memory->lastSection.constFind(project->id()); found != m_memory->lastSection.constEnd())
            remembered = *found;
    }
    CritiqueSection choice = CritiqueSection::findings;
    if (streaming)
        choice = CritiqueSection::findings;
    else if (academic && !seen)
        choice = CritiqueSection::rubric;
    else if (remembered == CritiqueSection::rubric)
        choice = academic ? CritiqueSection::rubric : CritiqueSection::findings;
    else if (remembered)
        choice = *remembered;
    // Runs after the other rules and overrides them, even the rubric of a paper's unseen reading.
    if (!streaming) {
        if (CritiqueResult *shown = m_sources.displayedReading(); shown && shown->sectionScope())
            choice = CritiqueSection::findings;
    }
    // Done even when the rubric was passed over above, so a later call no longer picks it for
    // being unseen.
    if (latest)
        m_memory->seenReadings.insert(latest->id());
    return choice;
}

bool CritiqueSetup::newestDraftUnread() const
{
    // A piece without a live draft answers false, as there is nothing to read.
    Draft *newest = m_sources.newestLiveDraft();
    return newest && newest->critiques().isEmpty();
}

void CritiqueSetup::rememberSection(CritiqueSection section)
{
    if (Project *project = m_sources.piece())
        m_memory->lastSection.insert(project->id(), section);
}

void CritiqueSetup::noteSeen(const QUuid &readingID)
{
    m_memory->seenReadings.insert(readingID);
}

} // namespace scrivet
