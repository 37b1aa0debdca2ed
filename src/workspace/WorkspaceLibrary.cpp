/*
 * Carries out the library's actions: makes pieces, prompts and tags in the store's context, dates
 * and saves them, and sets the store's active piece, phase and location. Where an action shows a
 * room, the location is set last, once the piece and phase are in place. Archiving and trashing
 * only set dates on the piece, and letGoOf() clears it if it was the active one. The class keeps
 * no state besides its reference to the store; the local helpers serve the cutting of titles.
 */
#include "workspace/WorkspaceLibrary.h"

#include "core/Text.h"
#include "core/Uuid.h"
#include "model/project/FormClassifier.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "model/project/Tag.h"
#include "store/Context.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/WorkspaceSave.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceTrash.h"

#include <QTextBoundaryFinder>

namespace scrivet {

namespace {

bool isNewline(QChar c)
{
    // The range covers line feed, vertical tab, form feed and carriage return; the others are next
    // line and the Unicode line and paragraph separators. As the carriage return counts by itself,
    // "First\r\nSecond" gives "First" with no stray character at its end.
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// The text up to its first newline: the trimmed text starts with no newline,
// so that is its first line that is not empty.
QStringView firstLine(QStringView trimmed)
{
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        if (isNewline(trimmed[i]))
            return trimmed.first(i);
    }
    return trimmed;
}

// Where the last character that is exactly one space starts; -1 for none.
qsizetype lastSpace(QStringView text)
{
    // Steps by whole visible characters, so a space that carries a combining mark is not taken for
    // a place to cut. In "ab cd" the pieces start at 0 to 4 and the result is 2; an empty text has
    // no next boundary and gives -1.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    qsizetype found = -1;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (text.sliced(start, end - start) == u" ")
            found = start;
        start = end;
    }
    return found;
}

} // namespace

WorkspaceLibrary::WorkspaceLibrary(WorkspaceStore &store) : m_store(store)
{
}

QString WorkspaceLibrary::newProjectTitle(const QString &seedText, std::optional<FormClassifier> form)
{
    const QString trimmed = text::trimmed(seedText);
    if (trimmed.isEmpty()) {
        // The form "other" says nothing useful in a title, so it is treated like no form.
        if (!form || *form == FormClassifier::other)
            return QStringLiteral("Untitled");
        return QStringLiteral("Untitled ") + rawValue(*form);
    }
    // A view into `trimmed`, which therefore has to stay alive and unchanged until the title is
    // built.
    const QStringView line = firstLine(trimmed);
    // Counted in visible characters, so an emoji made of several code units counts once. A line of
    // exactly 60 is returned whole.
    if (text::graphemeCount(line) <= titleLength)
        return line.toString();
    const QString cut = text::graphemePrefix(line, titleLength);
    // For a 70-letter line with spaces at 57 and 62, the cut holds positions 0 to 59, the last
    // space in it is 57, and the title is the first 57 letters and the ellipsis. With no space in
    // the cut, all 60 characters stay. A word ending exactly at the cut is dropped too if an
    // earlier space exists, since the space after it lies outside.
    const qsizetype space = lastSpace(cut);
    return (space < 0 ? cut : cut.left(space)) + u'\u2026';
}

Project &WorkspaceLibrary::startProject(const QString &seedText, std::optional<FormClassifier> form,
                                        const std::optional<QString> &promptAnchor, Phase initialPhase)
{
    store::Context &context = m_store.modelContext();
    const Clock &clock = m_store.clock();
    auto *project = context.insert(
        std::make_unique<Project>(newProjectTitle(seedText, form), seedText, form, promptAnchor, initialPhase, clock));
    // Built from the inserted project, so it comes second. A null result means the piece starts
    // without a prompt; the save below covers both objects.
    if (std::unique_ptr<Prompt> first = Prompt::firstPromptOf(project, clock))
        context.insert(std::move(first));
    saveWorkspace(context, u"start");
    m_store.setActiveProject(project);
    m_store.phaseCoordinator().transition(initialPhase, clock.now());
    m_store.setLocation(WorkspaceLocation::workshop);
    return *project;
}

Prompt *WorkspaceLibrary::addPrompt(const QString &text)
{
    Project *project = m_store.activeProject();
    if (!project)
        return nullptr;
    auto *prompt = m_store.modelContext().insert(std::make_unique<Prompt>(
        text, std::nullopt, project->nextPromptOrderIndex(), Phase::discovery, project, m_store.clock()));
    saveWorkspace(m_store.modelContext(), u"prompt");
    // A prompt that is already active stays so, and adding one does not move the writer away from
    // it.
    if (!m_store.activePrompt())
        m_store.setActivePrompt(prompt);
    return prompt;
}

Tag *WorkspaceLibrary::createTag(const QString &name, TagColor color)
{
    const QString trimmed = text::trimmed(name);
    if (trimmed.isEmpty())
        return nullptr;
    // Looked up before inserting, so that "Poem" finds a stored "poem" instead of adding a second
    // tag. The stored tag keeps its colour; `color` is used only for a new one.
    if (Tag *found = tagNamed(trimmed))
        return found;
    auto *tag = m_store.modelContext().insert(std::make_unique<Tag>(newUuid(), trimmed, color, m_store.clock().now()));
    saveWorkspace(m_store.modelContext(), u"tags");
    return tag;
}

Tag *WorkspaceLibrary::tagNamed(const QString &name) const
{
    // A match that ignores letter case has no index to serve it; the tag
    // list is short, and the names are compared here, never put into SQL.
    for (Tag *tag : m_store.modelContext().fetch<Tag>()) {
        if (QString::compare(tag->name(), name, Qt::CaseInsensitive) == 0)
            return tag;
    }
    return nullptr;
}

void WorkspaceLibrary::assignTag(Tag &tag, Project &project)
{
    for (const Tag *held : project.tags()) {
        // Returns before the stamp, so assigning a tag twice does not make the piece look freshly
        // changed.
        if (held->id() == tag.id())
            return;
    }
    project.tags.insert(&tag);
    project.updatedAt.set(m_store.clock().now());
    saveWorkspace(m_store.modelContext(), u"tags");
}

void WorkspaceLibrary::removeTag(Tag &tag, Project &project)
{
    for (Tag *held : project.tags()) {
        if (held->id() == tag.id())
            project.tags.remove(held);
    }
    project.updatedAt.set(m_store.clock().now());
    saveWorkspace(m_store.modelContext(), u"tags");
}

void WorkspaceLibrary::openLibrary()
{
    m_store.setLocation(WorkspaceLocation::library);
}

void WorkspaceLibrary::openArchive()
{
    m_store.setLocation(WorkspaceLocation::archive);
}

void WorkspaceLibrary::makeActive(Project &project)
{
    m_store.setActiveProject(&project);
    // Must run between the other two calls: currentPhase() below is read once this piece is active
    // and its phase synced, otherwise the coordinator could be sent to the phase of the piece
    // before.
    m_store.syncSinglePromptPhase(project);
    m_store.phaseCoordinator().transition(m_store.currentPhase(), m_store.clock().now());
}

void WorkspaceLibrary::openProject(Project &project)
{
    makeActive(project);
    m_store.setLocation(WorkspaceLocation::workshop);
}

void WorkspaceLibrary::resumeProject(Project &project)
{
    makeActive(project);
    // Compared as an optional, so a piece with no recorded room does not match and opens in the
    // workshop, as does one left in another room.
    const bool leftInCritique = project.lastVisitedRoomRaw() == std::optional(QStringLiteral("critique"));
    m_store.setLocation(leftInCritique ? WorkspaceLocation::critique : WorkspaceLocation::workshop);
}

void WorkspaceLibrary::archiveProject(Project &project)
{
    project.archivedAt.set(m_store.clock().now());
    project.updatedAt.set(m_store.clock().now());
    letGoOf(project);
    saveWorkspace(m_store.modelContext(), u"archive");
}

void WorkspaceLibrary::unarchiveProject(Project &project)
{
    m_store.trash().clearProjectDate(project, ProjectDate::archivedAt);
}

void WorkspaceLibrary::moveProjectToTrash(Project &project)
{
    // The piece itself stays in the store. This date is what the purge at launch measures to
    // decide whether its time in the Trash is over.
    project.deletedAt.set(m_store.clock().now());
    project.updatedAt.set(m_store.clock().now());
    letGoOf(project);
    saveWorkspace(m_store.modelContext(), u"trash");
}

void WorkspaceLibrary::letGoOf(const Project &project)
{
    // Matched by id. Putting away a piece that is not the active one changes neither the active
    // piece nor the screen.
    if (Project *active = m_store.activeProject(); active && active->id() == project.id()) {
        m_store.setActiveProject(nullptr);
        m_store.setLocation(WorkspaceLocation::library);
    }
}

void WorkspaceLibrary::openVersionsFromLibrary(Project &project, Prompt *prompt)
{
    // Has to be read before the location changes at the end, or the way back would lead to the
    // versions screen itself.
    m_store.setVersionsReturnLocation(m_store.location());
    m_store.setActiveProject(&project);
    // Set after the piece, so the prompt asked for has the last word over one chosen when the
    // piece became active. Without a prompt, the phase coordinator is not moved here.
    if (prompt) {
        m_store.setActivePrompt(prompt);
        m_store.phaseCoordinator().transition(prompt->currentPhase(), m_store.clock().now());
    }
    m_store.setLocation(WorkspaceLocation::versions);
}

} // namespace scrivet
