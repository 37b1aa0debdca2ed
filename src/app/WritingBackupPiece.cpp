/*
 * Takes a snapshot of a project by copying its fields, prompts, paragraphs and live drafts into
 * plain values, in the order the project hands them out, so the result holds no pointer to the
 * project's own objects.
 */
#include "app/WritingBackupPiece.h"

#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"

namespace scrivet {

WritingBackupPiece WritingBackupPiece::of(const Project &project)
{
    WritingBackupPiece piece;
    piece.id = project.id();
    piece.title = project.title();
    piece.writingType = project.writingType();
    piece.updatedAt = project.updatedAt();
    piece.seedText = project.seedText();
    piece.finalDate = project.finalDate();
    const QList<scrivet::Prompt *> prompts = project.prompts();
    piece.prompts.reserve(prompts.size());
    // The braces fill the struct by position, here and in the two loops below, so the values must
    // stand in the order in which WritingBackupPiece.h declares the fields.
    for (const scrivet::Prompt *prompt : prompts)
        piece.prompts.append({prompt->id(), prompt->text(), prompt->orderIndex()});
    const QList<scrivet::Paragraph *> paragraphs = project.paragraphs();
    piece.paragraphs.reserve(paragraphs.size());
    for (const scrivet::Paragraph *paragraph : paragraphs)
        piece.paragraphs.append(
            {paragraph->content(), paragraph->orderIndex(), paragraph->promptID(), paragraph->updatedAt()});
    const QList<scrivet::Draft *> drafts = project.liveDrafts();
    piece.liveDrafts.reserve(drafts.size());
    for (const scrivet::Draft *draft : drafts)
        piece.liveDrafts.append(
            {draft->version(), draft->body(), draft->createdAt(), draft->finalizedAt(), draft->promptID()});
    return piece;
}

} // namespace scrivet
