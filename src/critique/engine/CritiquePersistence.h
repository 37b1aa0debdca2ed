#pragma once

#include "app/CritiqueRecord.h"
#include "critique/engine/CritiqueAggregate.h"
#include "model/critique/CritiqueSectionScope.h"
#include "model/critique/Recipient.h"
#include "model/project/Draft.h"

#include <QDateTime>
#include <QUuid>
#include <memory>
#include <optional>

namespace scrivet {

class Clock;
class CritiqueResult;
class CritiqueResultStore;
class Draft;
class Project;
namespace store {
class Context;
}

// Stores a finished reading: re-anchored against the text it was made of,
// attached to the live draft holding exactly that text (a new version of the
// prompt the text was read from when none does), its record file written and
// its records saved in one transaction.
namespace CritiquePersistence {

struct Outcome {
    QUuid critiqueID;
    Draft *draft = nullptr;
    CritiqueResult *result = nullptr;
};

struct Reading {
    CritiqueAggregate aggregate;
    // The exact text that was read.
    QString draftBody;
    // The prompt the text was read from; a new version is minted under it.
    std::optional<QUuid> promptID;
    std::optional<Recipient> recipient;
    // None: as the project is set now.
    std::optional<bool> includeMechanics;
    std::optional<CritiqueSectionScope> sectionScope;
    QDateTime createdAt;
};

// Writes the record file first, then inserts the draft (when new), the
// reading, its findings and confirmations, and saves once. Throws
// CritiquePersistError: when the file cannot be written nothing of the call
// is left; when the store refuses the save, the file and the inserted
// records stay (pending in the context, written by its next save) and the
// error names the reading.
Outcome persist(const Reading &reading, Project &project, store::Context &context, const CritiqueResultStore &store,
                const Clock &clock);

// The same in three steps, so that the record file, which holds the whole
// letter, is encoded and written away from the main thread: `prepare` and
// `insert` run on the main thread, `writeRecord` on any.
struct Filing {
    Reading reading;
    // Re-anchored against the text read.
    CritiqueAggregate aggregate;
    CritiqueRecord record;
    // The live draft holding the text read, or the new version made for it
    // (numbered and inserted by `insert`).
    QUuid draftID;
    std::unique_ptr<Draft> minted;
};

// Re-anchors the reading, picks the draft it goes with and makes its record.
Filing prepare(const Reading &reading, const Project &project);
// Writes the record's file and gives its name relative to the store's
// folder. Throws CritiquePersistError (storeWriteFailed); nothing else
// happened then.
QString writeRecord(const CritiqueRecord &record, const CritiqueResultStore &store);
// Whether the draft the filing picked is still there to take the reading.
bool draftRemains(const Filing &filing, store::Context &context);
// Whether a draft of the piece holding the text read is in the store file:
// one made for the reading is saved with it, or not at all.
bool draftSaved(const Reading &reading, const Project &project);
// Inserts the draft (when new), the reading, its findings and confirmations;
// the record file is written already, under `relativePath`. Saves nothing:
// the caller saves them, in one transaction.
Outcome insert(Filing &filing, const QString &relativePath, Project &project, store::Context &context,
               const Clock &clock);

// The reading's rubric lines as stored: each level spelled as the brief
// spells it, a "none" next level made empty.
std::vector<CritiqueRubricLine> storedRubricLines(const QList<CritiqueRubricLine> &lines,
                                                  const QStringList &briefLevels);

// The closing letter is cut off: the findings closed, and the letter did not
// or the reply hit its token budget.
bool isCutOff(const CritiqueAggregate &aggregate);

} // namespace CritiquePersistence

} // namespace scrivet
