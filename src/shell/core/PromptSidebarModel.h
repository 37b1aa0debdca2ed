#pragma once

#include "shell/core/PromptStatusCache.h"
#include "workspace/PromptStatus.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QUuid>
#include <vector>

namespace scrivet {

class Project;
class Prompt;
class WorkspaceStore;

// The prompt sidebar's rows for one piece: its prompts by order, numbered
// from 1, each with its title, status and whether it is the prompt worked
// on; and choosing a row. Tells its view when a row's look may have moved:
// another active prompt, or records saved or changed in the store. Main
// thread only.
class PromptSidebarModel final : public QObject {
    Q_OBJECT

public:
    struct Row {
        Prompt *prompt = nullptr;
        QUuid id;
        int number = 1;
        QString numberLine; // "PROMPT 2"
        QString title;
        PromptStatus status = PromptStatus::notStarted;
        bool isActive = false;
    };

    PromptSidebarModel(WorkspaceStore &workspace, Project &project, QObject *parent = nullptr);

    // The piece, fetched again by id: none once it is deleted.
    Project *project() const;
    std::vector<Row> rows();
    // Makes the prompt the one worked on (the pending edit is flushed even
    // when it already is) and moves the phase to the prompt's phase.
    void select(Prompt &prompt);
    // The same for the piece's prompt with that id; nothing once it is gone.
    void select(const QUuid &promptID);

    const PromptStatusCache &statusCache() const { return m_statuses; }

    static QString statusLabel(PromptStatus status);
    static QColor statusColor(PromptStatus status);
    // The prompt's text trimmed, or "Untitled prompt".
    static QString titleOf(const Prompt &prompt);
    // The title as a row shows it: at most two lines of `width` at `font`; a
    // longer one is cut and ends in "…".
    static QString titleShown(const QString &title, const QFont &font, qreal width);

signals:
    void changed();

private:
    WorkspaceStore &m_workspace;
    QUuid m_projectID;
    PromptStatusCache m_statuses;
};

} // namespace scrivet
