#pragma once

#include <QString>
#include <optional>

namespace scrivet {

class Project;
class Prompt;
class Tag;
class WorkspaceStore;
enum class FormClassifier;
enum class Phase;
enum class TagColor;

// Starting a piece, adding prompts, the library's tags, and moving between
// the Library, the Archive and a piece. Failed saves are logged and the
// changes stay pending (WorkspaceStore). Main thread only.
class WorkspaceLibrary {
public:
    static constexpr qsizetype titleLength = 60;

    explicit WorkspaceLibrary(WorkspaceStore &store);

    // Makes a new piece with its title and, when it starts in discovery from a
    // seed text that is not blank, a first prompt holding that text; makes it
    // active, moves the phase coordinator to `initialPhase` and shows the
    // workshop.
    Project &startProject(const QString &seedText, std::optional<FormClassifier> form,
                          const std::optional<QString> &promptAnchor, Phase initialPhase);
    // The seed text's first line, cut at the last space within 60 characters
    // and ended with "…" when longer; "Untitled" and the form's name without
    // a seed text.
    static QString newProjectTitle(const QString &seedText, std::optional<FormClassifier> form);

    // A further prompt of the active piece, after its last one, in discovery.
    // Made active only when no prompt is. None without an active piece.
    Prompt *addPrompt(const QString &text);

    // The tag of that name, trimmed: the stored one whatever its letter case
    // and colour, else a new one. None for a blank name.
    Tag *createTag(const QString &name, TagColor color);
    // The first stored tag whose name equals `name` ignoring letter case.
    Tag *tagNamed(const QString &name) const;
    // Both stamp the piece and save, except when the piece already has the
    // tag being assigned. The tag itself always stays.
    void assignTag(Tag &tag, Project &project);
    void removeTag(Tag &tag, Project &project);

    void openLibrary();
    void openArchive();
    // Makes the piece active with its first prompt and shows the workshop.
    void openProject(Project &project);
    // As openProject(), but shows the critique room when the writer left the
    // piece there.
    void resumeProject(Project &project);
    // Sets the piece aside in the Archive, from where it still opens; the
    // active piece is made inactive and the Library shown.
    void archiveProject(Project &project);
    void unarchiveProject(Project &project);
    // Puts the piece in the Trash; the active piece is made inactive and the
    // Library shown.
    void moveProjectToTrash(Project &project);
    // The piece's versions, returning to where the writer was.
    void openVersionsFromLibrary(Project &project, Prompt *prompt);

private:
    void makeActive(Project &project);
    // A piece set aside is no longer the one the rail and Ctrl+1 go back to.
    void letGoOf(const Project &project);

    WorkspaceStore &m_store;
};

} // namespace scrivet
