#pragma once

// A room that records what the content view tells it, for the routing tests:
// when it was built, shown, told it is leaving, and destroyed, and the text
// the writer "typed" into it, committed once through the store's pending
// edit flush or its own leaving().

#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "shell/core/ScreenContext.h"
#include "shell/parts/ScreenRegistry.h"
#include "shell/parts/ScreenWidget.h"
#include "workspace/CompositionOpening.h"
#include "workspace/WorkspaceStore.h"

#include <QStringList>
#include <optional>

namespace scrivet::test {

struct RoomLog {
    // "built", "appeared", "flushed", "leaving", "destroyed", in order.
    QStringList events;
    int built = 0;
    std::optional<CompositionOpening> opening;

    int count(const QString &event) const { return static_cast<int>(events.count(event)); }
};

class TestRoom final : public ScreenWidget {
public:
    TestRoom(const ScreenContext &context, Project &project, RoomLog &log)
        : m_workspace(context.workspace)
        , m_project(project)
        , m_log(log)
    {
        setObjectName(QStringLiteral("testRoom"));
        ++m_log.built;
        m_log.events << QStringLiteral("built");
    }

    ~TestRoom() override
    {
        if (m_workspace.pendingEditFlush() && m_workspace.pendingEditFlush()->owner == this)
            m_workspace.setPendingEditFlush(std::nullopt);
        m_log.events << QStringLiteral("destroyed");
    }

    // The writer types: the text, which here becomes the piece's title,
    // waits to be committed. Unregistered, only leaving() commits it, as
    // when another editor's registration has replaced the room's.
    void type(const QString &text = QStringLiteral("Typed"), bool registered = true)
    {
        m_text = text;
        m_dirty = true;
        if (registered)
            m_workspace.setPendingEditFlush(WorkspaceStore::PendingEditFlush{this, [this] { flush(); }});
    }

    void appeared() override
    {
        m_log.events << QStringLiteral("appeared");
        const Prompt *prompt = m_workspace.activePrompt();
        m_log.opening =
            m_workspace.takePendingCompositionOpening(m_project, prompt ? std::optional(prompt->id()) : std::nullopt);
    }

    void leaving() override
    {
        m_log.events << QStringLiteral("leaving");
        if (m_workspace.pendingEditFlush() && m_workspace.pendingEditFlush()->owner == this)
            m_workspace.setPendingEditFlush(std::nullopt);
        flush();
    }

private:
    void flush()
    {
        if (!m_dirty)
            return;
        m_dirty = false;
        m_project.title.set(m_text);
        m_log.events << QStringLiteral("flushed");
    }

    WorkspaceStore &m_workspace;
    Project &m_project;
    RoomLog &m_log;
    QString m_text;
    bool m_dirty = false;
};

// Enters the test room for `phase`, logging into `log`.
inline void registerTestRoom(ScreenRegistry &registry, Phase phase, RoomLog &log)
{
    registry.setRoom(
        phase, [&log](const ScreenContext &context, Project &project) { return new TestRoom(context, project, log); });
}

} // namespace scrivet::test
