#pragma once

#include "model/critique/Recipient.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace scrivet {

// A stock reader a critique can read as: who they are, one sentence for the
// picker, what they weigh, and the paragraph that tells the model how to
// read as them.
struct RecipientArchetype {
    QString id;
    QString label;
    QString blurb;
    QStringList caresAbout;
    QString conditioning;

    // The reader a reading reads as when the writer picks this archetype.
    Recipient recipient() const;

    friend bool operator==(const RecipientArchetype &, const RecipientArchetype &) = default;
};

// The four archetypes that stand in when the resource cannot be used.
const QList<RecipientArchetype> &builtInRecipientArchetypes();

// The archetypes of the JSON array at `path`; the built-in list when the
// file is missing, unreadable, not an array of complete archetypes, or empty.
// Never empty.
QList<RecipientArchetype>
loadRecipientArchetypes(const QString &path = QStringLiteral(":/critique/recipient-archetypes.json"));

} // namespace scrivet
