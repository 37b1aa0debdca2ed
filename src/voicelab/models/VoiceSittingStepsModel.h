#pragma once

#include "model/voice/VoiceSittingContent.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace scrivet {

class WorkspaceStore;

// The paragraphs step: the source being rewritten, the working versions and
// the notes of the last reading of each kept version. Each keep of a source
// starts a new generation of its reading; a reading that returns after a
// later keep of the same source changes nothing. Main thread only.
class VoiceSittingParagraphsModel final : public QObject {
    Q_OBJECT

public:
    enum class Margin { reading, tooClose, notes, invitation };

    VoiceSittingParagraphsModel(WorkspaceStore &workspace, std::function<void()> onDone, QObject *parent = nullptr);

    static QString tooCloseNote();
    static QString unreadNote();
    static QString invitation();

    // Working versions start as the kept ones; the first source is selected.
    void appeared();

    const QString &selectedID() const { return m_selectedID; }
    void select(const QString &sourceID);
    // The selected source; "weekend" when the id names none.
    VoiceSittingContent::ParagraphSource selectedSource() const;
    QString workingText() const;
    void setWorkingText(const QString &text);
    std::optional<QString> keptVersion() const;
    bool isKept(const QString &sourceID) const;
    // The first source, in order, neither kept nor selected.
    std::optional<VoiceSittingContent::ParagraphSource> nextSource() const;

    // "Try …" and "On to a small page →" while the kept version is in the editor.
    bool showsOnward() const;
    // "Try a kitchen →", or empty when there is no next source.
    QString tryTitle() const;
    void tryNext();
    // "Keep it →" is enabled once the version differs from the plain paragraph.
    bool canKeep() const;
    void keep();
    QString passTitle() const;
    void passOn();
    void onward();

    Margin margin() const;
    QStringList notes() const;

signals:
    void changed();

private:
    WorkspaceStore &m_workspace;
    std::function<void()> m_onDone;
    QString m_selectedID = QStringLiteral("weekend");
    QHash<QString, QString> m_texts;
    QHash<QString, QStringList> m_notes;
    QSet<QString> m_reading;
    QSet<QString> m_tooClose;
    QHash<QString, quint64> m_generation;
};

// The small page: the prompt offered, the page being written, its sentence
// dots and the note of the last reading. A reading started by an earlier
// keep changes nothing once the page is kept again. Main thread only.
class VoiceSittingSmallPageModel final : public QObject {
    Q_OBJECT

public:
    static constexpr auto evidenceID = "sitting-small-page";
    static constexpr auto overrunID = "sitting-small-page-overrun";

    VoiceSittingSmallPageModel(WorkspaceStore &workspace, std::function<void()> onDone, QObject *parent = nullptr);

    static QString unreadNote();

    void appeared();

    QString prompt() const;
    void nextPrompt();
    const QString &text() const { return m_text; }
    void setText(const QString &text);

    qsizetype sentenceCount() const;
    qsizetype completeSentences() const;
    qsizetype ceiling() const;
    qsizetype dotCount() const;
    // Dark below the ceiling, grey past it; filled for finished sentences.
    bool isDotDark(qsizetype index) const { return index < ceiling(); }
    bool isDotFilled(qsizetype index) const { return index < completeSentences(); }
    // The note at or past the ceiling; empty below it.
    QString ceilingNote() const;
    // The dots' spoken label: "2 sentences of about 4".
    static QString sentenceCountLabel(qsizetype count, qsizetype ceiling);
    QString dotsLabel() const { return sentenceCountLabel(completeSentences(), ceiling()); }

    // "On to refusals →" while the kept page is in the editor.
    bool showsOnward() const;
    bool canKeep() const;
    void keep();
    void pass();
    void onward();

    bool isReading() const { return m_reading; }
    const std::optional<QString> &note() const { return m_note; }

signals:
    void changed();

private:
    WorkspaceStore &m_workspace;
    std::function<void()> m_onDone;
    int m_option = 0;
    QString m_text;
    std::optional<QString> m_note;
    bool m_reading = false;
    quint64 m_generation = 0;
};

// The refusals: which of the built-in sentences the writer would not sign.
// Nothing is stored until the portrait is asked for. Main thread only.
class VoiceSittingRefusalsModel final : public QObject {
    Q_OBJECT

public:
    VoiceSittingRefusalsModel(WorkspaceStore &workspace, std::function<void()> onDone, QObject *parent = nullptr);

    static QString nothingYet();

    // Starts from the stored refusals, unknown ids included.
    void appeared();
    const std::set<QString> &checked() const { return m_checked; }
    bool isChecked(const QString &id) const { return m_checked.contains(id); }
    void toggle(const QString &id);
    // The notes of the checked refusals, in the refusals' order.
    QStringList notes() const;
    // Stores the checked set, schedules a portrait refresh, then onDone.
    void seePortrait();

signals:
    void changed();

private:
    WorkspaceStore &m_workspace;
    std::function<void()> m_onDone;
    std::set<QString> m_checked;
};

} // namespace scrivet
