#pragma once

#include "critique/core/RecipientArchetype.h"
#include "model/critique/Recipient.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace scrivet {

class Project;

// Who the draft is read as: the reader the writer chose, the person they
// described in their own words, and the archetypes the picker offers; and
// the rules that turn these and the piece's brief into the reader a reading
// speaks as. Every setter compares before it notifies. Main thread only.
class CritiqueReaderChoice final : public QObject {
    Q_OBJECT

public:
    explicit CritiqueReaderChoice(QObject *parent = nullptr) : QObject(parent) { }

    const std::optional<Recipient> &recipient() const { return m_recipient; }
    void setRecipient(const std::optional<Recipient> &recipient);
    const QString &recipientContext() const { return m_recipientContext; }
    void setRecipientContext(const QString &context);
    const QList<RecipientArchetype> &recipientArchetypes() const { return m_archetypes; }
    void setRecipientArchetypes(const QList<RecipientArchetype> &archetypes);

    // A paper with no reader chosen yet is read by its brief's grader.
    void seedRecipient(Project *project);
    // The reader a reading of `project` speaks as, if any.
    std::optional<Recipient> effectiveRecipient(Project *project) const;
    // The reader's words for the request: the reader's own, else the
    // writer's description.
    std::optional<QString> readerText(Project *project) const;
    // The person a letter to a named recipient is addressed to.
    static std::optional<QString> namedRecipientDescriptor(const Project *project);

signals:
    void recipientChanged();
    void archetypesChanged();

private:
    std::optional<Recipient> m_recipient;
    QString m_recipientContext;
    QList<RecipientArchetype> m_archetypes;
};

} // namespace scrivet
