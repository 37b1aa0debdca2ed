#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace scrivet {

class VoiceLabColumns;
class WorkspaceStore;

// After the sitting: the hunch the mentor will listen for, in words and on
// one axis row, or "Nothing to chase yet." when there is none; and the ways
// on. It keeps nothing: each redraw finds the hunch in a portrait built then.
class VoiceLabHunchView final : public QWidget {
    Q_OBJECT

public:
    VoiceLabHunchView(WorkspaceStore &workspace, std::function<void()> onBringDraft, std::function<void()> onPortrait,
                      QWidget *parent = nullptr);

private:
    void redraw();

    WorkspaceStore &m_workspace;
    std::function<void()> m_onBringDraft;
    std::function<void()> m_onPortrait;
    QPointer<VoiceLabColumns> m_columns;
    bool m_pending = false;
};

} // namespace scrivet
