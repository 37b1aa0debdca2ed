#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

class WorkspaceStore;

// What the writer typed into a field and has not sent yet, per field, piece
// and prompt, kept for the rest of the run so that leaving the room (by the
// rail, another piece or another prompt) and coming back finds it again. In
// memory only. Lives with the workspace. Main thread only.
class UnsentText final : public QObject {
    Q_OBJECT

public:
    // The fields whose text waits here.
    enum class Field {
        // The Concept room's answer composer.
        conceptAnswer,
        // The Concept room's manual note editor.
        conceptNote,
        // The Assembly room's chat box.
        assemblyMessage,
    };

    // The workspace's holder, made on first use.
    static UnsentText &of(WorkspaceStore &workspace);

    // The text waiting in the field for the piece and prompt; empty for none.
    QString text(Field field, const QUuid &projectID, const std::optional<QUuid> &promptID) const;
    // Keeps the text for the piece and prompt; a blank text forgets it.
    void setText(Field field, const QUuid &projectID, const std::optional<QUuid> &promptID, const QString &text);

private:
    explicit UnsentText(QObject *parent);

    struct Key {
        Field field;
        QUuid projectID;
        QUuid promptID;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, static_cast<int>(key.field), key.projectID, key.promptID);
        }
    };
    static Key keyOf(Field field, const QUuid &projectID, const std::optional<QUuid> &promptID);

    QHash<Key, QString> m_texts;
};

} // namespace scrivet
