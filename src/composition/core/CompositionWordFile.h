#pragma once

#include "composition/core/CompositionTask.h"
#include "word/flows/PendingWordImport.h"

#include <QString>
#include <optional>

namespace scrivet {

class CompositionViewModel;
class ImportedDocument;
struct WordOriginal;

// Word files in the Composition room: filling a blank piece, opening one as a
// new piece, and bringing back a revised copy as the next version. Holds the
// import waiting for the writer's answer, the sentence of a file that could
// not be read, and the classification of a piece filled from Word while it
// runs. Owned by the room's view model, which forwards its Word operations
// here and tells its readers when a setter reports a change. Main thread only.
class CompositionWordFile final {
public:
    explicit CompositionWordFile(CompositionViewModel &model);
    CompositionWordFile(const CompositionWordFile &) = delete;
    CompositionWordFile &operator=(const CompositionWordFile &) = delete;

    // ---- State: each setter returns whether the value changed ----------

    const std::optional<PendingWordImport> &pendingWordImport() const { return m_pendingWordImport; }
    bool setPendingWordImport(const std::optional<PendingWordImport> &value);
    const std::optional<QString> &wordImportError() const { return m_wordImportError; }
    bool setWordImportError(const std::optional<QString> &value);
    const std::optional<CompositionTask> &importClassificationTask() const { return m_importClassificationTask; }
    bool setImportClassificationTask(const std::optional<CompositionTask> &value);

    // ---- Operations ------------------------------------------------------

    // `asAcademicPaper`: the writer's answer to "is this an academic paper?",
    // when asked. Returns whether the text was placed.
    bool placeWordFileInCurrentPiece(const ImportedDocument &document, const QString &filename,
                                     const std::optional<WordOriginal> &original, std::optional<bool> asAcademicPaper);
    void chooseWordFile(bool update);
    void prepareWordUpdate(const ImportedDocument &document, const QString &filename,
                           const std::optional<WordOriginal> &original);
    void applyWordUpdate(const ImportedDocument &document, const QString &filename,
                         const std::optional<WordOriginal> &original);
    // A source file is recorded and no draft or review is being written.
    bool canUpdateFromWord() const;

private:
    CompositionViewModel &m_model;
    std::optional<PendingWordImport> m_pendingWordImport;
    std::optional<QString> m_wordImportError;
    std::optional<CompositionTask> m_importClassificationTask;
};

} // namespace scrivet
