#pragma once

#include "critique/engine/CritiqueAggregate.h"
#include "model/critique/CritiqueSectionScope.h"
#include "model/critique/Recipient.h"

#include <QDateTime>
#include <QUuid>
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

// The reading's rubric lines as stored: each level spelled as the brief
// spells it, a "none" next level made empty.
std::vector<CritiqueRubricLine> storedRubricLines(const QList<CritiqueRubricLine> &lines,
                                                  const QStringList &briefLevels);

// The closing letter is cut off: the findings closed, and the letter did not
// or the reply hit its token budget.
bool isCutOff(const CritiqueAggregate &aggregate);

} // namespace CritiquePersistence

} // namespace scrivet
