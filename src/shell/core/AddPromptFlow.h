#pragma once

#include <QObject>
#include <QString>

namespace scrivet {

class WorkspaceStore;

// The add-prompt popover's state and its one action: the text pasted in,
// whether the popover is open, and "Add prompt", which adds the trimmed text
// as a prompt of the active piece and makes it the prompt worked on. The
// text survives a dismissal by clicking outside; "Add prompt" and "Cancel"
// empty it. Main thread only.
class AddPromptFlow final : public QObject {
    Q_OBJECT

public:
    explicit AddPromptFlow(WorkspaceStore &workspace, QObject *parent = nullptr);

    const QString &draft() const { return m_draft; }
    void setDraft(const QString &draft);
    bool isPresented() const { return m_isPresented; }
    // "Add prompt" is enabled: the text holds more than white space.
    bool canAdd() const;

    void open();
    // Adds the prompt (nothing when no piece is active), then empties the text
    // and closes; blank text changes nothing and keeps the popover open.
    void add();
    void cancel();
    // Closed by clicking outside: the text stays.
    void dismiss();

signals:
    void draftChanged();
    void isPresentedChanged();

private:
    void setPresented(bool presented);

    WorkspaceStore &m_workspace;
    QString m_draft;
    bool m_isPresented = false;
};

} // namespace scrivet
