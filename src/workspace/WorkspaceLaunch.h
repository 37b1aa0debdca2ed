#pragma once

namespace scrivet {

class WorkspaceStore;

// The launch of the workspace, run each time the main window shows its
// content: empties expired items from the Trash, brings data written by
// earlier versions into shape, resumes the piece worked on last and chooses
// the first screen. Each step finds its own work in the data, so running it
// again changes nothing; a piece from Word records that its draft was looked
// at, since a paragraph the writer typed since may read like an earlier
// import's.
class WorkspaceLaunch {
public:
    explicit WorkspaceLaunch(WorkspaceStore &store);

    void bootstrap();

    // Repairs the version numbers of every piece's drafts (DraftRenumbering).
    void renumberDraftVersions();
    // Brings the draft of each piece an import before literal escapes filled
    // to the import's current reading (EarlierImportDraft), its paragraphs
    // and its versions alike, then marks the piece as looked at. A piece
    // whose original is not kept is looked at again at the next launch; once
    // this build wrote into its draft meanwhile (importedDraftEdited), only
    // the paragraphs still as the import stored them change.
    void bringWordImportsToCurrentForm();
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
