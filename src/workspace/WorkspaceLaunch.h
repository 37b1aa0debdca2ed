#pragma once

namespace scrivet {

class WorkspaceStore;

// The launch of the workspace, run each time the main window shows its
// content: empties expired items from the Trash, brings data written by
// earlier versions into shape, resumes the piece worked on last and chooses
// the first screen. Nothing records that it ran; each step finds its own work
// in the data, so running it again changes nothing.
class WorkspaceLaunch {
public:
    explicit WorkspaceLaunch(WorkspaceStore &store);

    void bootstrap();

    // Repairs the version numbers of every piece's drafts (DraftRenumbering).
    void renumberDraftVersions();
    // The voice profile's single legacy sample text becomes a sample.
    void migrateLegacySampleText();
    // Samples with a blank title take their file name, or "Untitled sample".
    void titleUntitledSamples();
    // Samples without a register take one from their kind of work.
    void backfillSampleModes();
    // The writer has not met the Voice Lab yet: intro not dismissed, sitting
    // not finished, no samples and no admired passages.
    bool needsVoiceLabOnboarding() const;

private:
    WorkspaceStore &m_store;
};

} // namespace scrivet
