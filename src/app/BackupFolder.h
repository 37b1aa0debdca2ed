#pragma once

#include "core/Preferences.h"

#include <QString>
#include <optional>

namespace scrivet {

// Remembers the writing backup's folder across launches: its path under
// "writingBackup.bookmark", the writer's decision under
// "writingBackup.decision", and the folder's state in words the writer can
// read. Main thread only.
class BackupFolder {
public:
    static inline const QString bookmarkKey = QStringLiteral("writingBackup.bookmark");
    static inline const QString decisionKey = QStringLiteral("writingBackup.decision");
    // Made inside Documents when the writer picks Documents itself.
    static inline const QString defaultFolderName = QStringLiteral("Scrivet Dazu");

    class State {
    public:
        enum class Kind { ready, unavailable, notSet };

        static State ready(QString folder) { return State(Kind::ready, std::move(folder)); }
        static State unavailable(QString reason) { return State(Kind::unavailable, std::move(reason)); }
        static State notSet() { return State(Kind::notSet, QString()); }

        Kind kind() const { return m_kind; }
        bool isReady() const { return m_kind == Kind::ready; }
        // The folder's path when ready, empty otherwise.
        QString folder() const { return m_kind == Kind::ready ? m_value : QString(); }
        // The sentence shown when unavailable, empty otherwise.
        QString reason() const { return m_kind == Kind::unavailable ? m_value : QString(); }

        friend bool operator==(const State &, const State &) = default;

    private:
        State(Kind kind, QString value) : m_kind(kind), m_value(std::move(value)) { }
        Kind m_kind;
        QString m_value;
    };

    enum class Decision { chosen, declined };

    // Reads the stored folder at once. `documentsFolder` is the writer's
    // Documents folder (the default: documentsFolder()).
    explicit BackupFolder(Preferences &preferences, QString documentsFolder = BackupFolder::documentsFolder());

    Preferences &preferences() const { return m_preferences; }
    const State &state() const { return m_state; }

    // The writer's decision; none when absent or not one of the two words.
    static std::optional<Decision> decision(const Preferences &preferences);

    // Tests the stored folder again: ready, moved or deleted, not writable,
    // or lost (a stored value that is no folder path). Never fails.
    void refresh();
    // Adopts the picked folder (for Documents itself, a "Scrivet Dazu"
    // folder made inside it), stores it and "chosen", then refreshes.
    // Throws FileError when that folder cannot be made or does not exist;
    // nothing is stored then.
    void choose(const QString &folder);
    // Forgets the folder and stores "declined". Never fails.
    void decline();

    // The desktop's documents folder, as the file chooser shows it; the
    // home folder's "Documents" when the desktop names none.
    static QString documentsFolder();

private:
    Preferences &m_preferences;
    QString m_documentsFolder;
    State m_state = State::notSet();
};

} // namespace scrivet
