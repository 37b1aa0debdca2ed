#pragma once

#include "app/KeptChangesFile.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>
#include <chrono>
#include <optional>

namespace scrivet {

class WorkspaceStore;

// What the writer typed into a message field (or the note field beside them)
// and has not sent yet, per field, piece and prompt, so that leaving the room
// (by the rail, another piece or another prompt) and coming back finds it
// again, and so does the next launch: the texts are written to the side file
// "unsent-text.json" beside the store file, atomically, a moment after the
// last change and at quit. A file this build cannot read whole is put aside
// (kept aside before a write replaces it), and a copy cut short goes; the
// launch tells both. The workspace's own. Main thread only.
class UnsentMessages final : public QObject {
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
        // The Composition margin's discussion field.
        compositionMessage,
    };

    // How long the file waits after a change before it is written.
    static constexpr std::chrono::milliseconds writeDelay{1000};
    static constexpr char fileName[] = "unsent-text.json";

    // Reads the file beside the workspace's store.
    explicit UnsentMessages(WorkspaceStore &workspace);
    ~UnsentMessages() override;

    // The text waiting in the field for the piece and prompt; empty for none.
    QString text(Field field, const QUuid &projectID, const std::optional<QUuid> &promptID) const;
    // Keeps the text for the piece and prompt; a blank text forgets it.
    void setText(Field field, const QUuid &projectID, const std::optional<QUuid> &promptID, const QString &text);

    // Writes the file now when a change has not reached it yet (at quit). A
    // write that fails is logged and tried again with the next change.
    void writeOwed();
    // The file's path; empty for a store that is not a file.
    QString filePath() const { return m_file ? m_file->path() : QString(); }
    // What the read found that the launch tells the writer: the copy written
    // last was cut before it was whole, so an earlier one came back; and
    // where the file is kept, put aside as it could not be read whole.
    bool lastMomentUnread() const { return m_lastMomentUnread; }
    const std::optional<QString> &keptAside() const { return m_keptAside; }

private:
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

    void read();
    // Removes the copy cut short that a whole one was read in place of.
    void removeCutCopy(const KeptChangesFile::Contents &contents) const;
    QList<KeptChangesFile::Entry> entries() const;
    void scheduleWrite();

    WorkspaceStore &m_workspace;
    // None for a store that is not a file.
    std::optional<KeptChangesFile> m_file;
    QHash<Key, QString> m_texts;
    bool m_writeOwed = false;
    bool m_writeScheduled = false;
    bool m_lastMomentUnread = false;
    std::optional<QString> m_keptAside;
};

} // namespace scrivet
