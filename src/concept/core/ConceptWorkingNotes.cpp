// The working notes beside the interview: pinning a passage, writing a note
// by hand, pinning and unpinning, the filter, and asking for an extraction.

#include "concept/core/ConceptViewModel.h"
#include "concept/core/ConceptViewModel_p.h"
#include "model/project/Project.h"
#include "store/Context.h"

namespace scrivet {

// The passage is stored already pinned, so it sorts ahead of unpinned notes. Text that trims to
// nothing, or a missing active project, stores nothing.
void ConceptViewModel::pinPassage(const QString &text, const std::optional<QUuid> &sourceTurnID,
                                  std::optional<CoverageDimension> dimension)
{
    Project *project = activeProject();
    if (!project)
        return;
    const QString passage = text.trimmed();
    if (passage.isEmpty())
        return;
    WorkingNote::Material material;
    material.text = passage;
    material.kind = WorkingNote::Kind::writerPinned;
    material.dimension = dimension;
    material.pinned = true;
    material.sourceTurnID = sourceTurnID;
    auto *note = m_context.insert(std::make_unique<WorkingNote>(material, m_clock));
    // The link to the project is set before the save, so the saved record carries it.
    note->project.set(project);
    save("the pinned passage");
    refreshNotes(*project);
}

// Works like pinPassage but sets no source turn. A blank draft or a missing project returns before
// cancelManualNote, so the editor and its draft stay as they were.
void ConceptViewModel::saveManualNote()
{
    const QString text = m_manualNoteDraft.trimmed();
    if (text.isEmpty())
        return;
    Project *project = activeProject();
    if (!project)
        return;
    WorkingNote::Material material;
    material.text = text;
    material.kind = WorkingNote::Kind::writerPinned;
    material.dimension = m_manualNoteDimension;
    material.pinned = true;
    auto *note = m_context.insert(std::make_unique<WorkingNote>(material, m_clock));
    note->project.set(project);
    save("the note");
    // Clears the fields only now, once the note has taken their text and dimension.
    cancelManualNote();
    refreshNotes(*project);
}

void ConceptViewModel::cancelManualNote()
{
    setManualNoteDraft(QString());
    setManualNoteDimension(std::nullopt);
    setShowManualNoteEditor(false);
}

// The note is flipped and saved even without an active project; only the reordering needs one.
void ConceptViewModel::togglePinned(WorkingNote &note)
{
    note.pinned.set(!note.pinned());
    save("the note's pin");
    if (Project *project = activeProject())
        refreshNotes(*project);
    // The card shows the pin even when the order stays.
    emit notesChanged();
}

void ConceptViewModel::toggleFilter(std::optional<CoverageDimension> dimension)
{
    // Choosing the active filter again clears it: with A active, A gives none and B gives B.
    // Passing none while no filter is set changes nothing and emits nothing.
    const std::optional<CoverageDimension> next = dimension == m_activeFilter ? std::nullopt : dimension;
    if (next == m_activeFilter)
        return;
    m_activeFilter = next;
    emit notesChanged();
}

QList<WorkingNote *> ConceptViewModel::filteredNotes() const
{
    if (!m_activeFilter)
        return m_workingNotes;
    QList<WorkingNote *> notes;
    for (WorkingNote *note : m_workingNotes) {
        // A note without a dimension never matches here, because a filter is set. Matches keep the
        // display order.
        if (note->dimension() == m_activeFilter)
            notes.append(note);
    }
    return notes;
}

void ConceptViewModel::extractFromConversation()
{
    if (m_notesExtracting || !activeProject() || m_visibleTurns.isEmpty())
        return;
    // The flag goes up before the extraction starts, so a second request meanwhile stops at the
    // check above.
    setNotesExtracting(true);
    extractWorkingNotes({});
}

} // namespace scrivet
