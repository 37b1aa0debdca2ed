#pragma once

#include "shell/core/ScreenContext.h"

#include <QDateTime>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace scrivet {

class AITellsPill;
class BriefChip;
class CompositionViewModel;
class OutlineNavigatorButton;
class PaperCheckPill;
class Project;
class RubricHeaderPanel;
class RubricHeaderPill;

// The piece's title as a borderless field: Return and leaving the field
// store the trimmed title; an emptied field takes the stored title back.
// Too long for its width, it shows its beginning with an ellipsis at the end
// while the writer is not editing it.
class EditableTitle final : public QLineEdit {
    Q_OBJECT

public:
    EditableTitle(Project &project, WorkspaceStore &workspace, QWidget *parent = nullptr);

    void commit();
    // The stored title changed elsewhere: taken unless the writer is typing.
    void followStoredTitle();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showStoredTitle();

    Project &m_project;
    WorkspaceStore &m_workspace;
};

// The top of the editor column: the title, the meta line (kind, version,
// "Make it final" or the final badge, words, last edit), the pills and,
// once final, the line saying so.
class EditorHeader final : public QWidget {
    Q_OBJECT

public:
    EditorHeader(const ScreenContext &context, Project &project, CompositionViewModel &viewModel,
                 QWidget *parent = nullptr);

    EditableTitle *title() const { return m_title; }
    PaperCheckPill *paperCheckPill() const { return m_paperCheck; }
    AITellsPill *aiTellsPill() const { return m_aiTells; }
    OutlineNavigatorButton *outlineButton() const { return m_outline; }
    BriefChip *briefChip() const { return m_briefChip; }
    // The rubric's pill stands where the brief chip does once the paper has
    // a rubric standing; its panel opens under the pills.
    RubricHeaderPill *rubricPill() const { return m_rubricPill; }
    RubricHeaderPanel *rubricPanel() const { return m_rubricPanel; }
    // Whether the rubric panel is open: the editor pane's flag, mirrored.
    void setRubricExpanded(bool expanded);
    // Reads the rubric standing again.
    void refreshRubric();
    // The meta line's texts, left to right, for tests.
    QStringList metaTexts() const;
    QString finalLineText() const;

signals:
    // The rubric pill asks for the panel to open or close.
    void rubricExpandRequested(bool expanded);

private:
    // What the meta line holds, apart from the texts that follow the typing
    // (the word count and the last edit).
    struct MetaShape {
        QString kind;
        bool student = false;
        std::optional<qint64> version;
        std::optional<QDateTime> finalizedAt;
        bool showsMakeItFinal = false;
        bool showsWords = false;
        bool operator==(const MetaShape &) const = default;
    };

    MetaShape metaShape() const;
    void rebuildMeta();
    void remakeMetaRow(const MetaShape &shape);
    void rebuildPills();

    ScreenContext m_context;
    Project &m_project;
    CompositionViewModel &m_viewModel;
    EditableTitle *m_title;
    QWidget *m_meta;
    QHBoxLayout *m_metaRow;
    QWidget *m_pillArea;
    QLabel *m_finalLine;
    std::optional<MetaShape> m_metaShape;
    QLabel *m_metaWords = nullptr;
    QLabel *m_metaEdited = nullptr;
    PaperCheckPill *m_paperCheck = nullptr;
    AITellsPill *m_aiTells = nullptr;
    OutlineNavigatorButton *m_outline = nullptr;
    BriefChip *m_briefChip = nullptr;
    RubricHeaderPill *m_rubricPill = nullptr;
    RubricHeaderPanel *m_rubricPanel = nullptr;
    QWidget *m_rubricPanelSlot;
    bool m_rubricExpanded = false;
    std::optional<bool> m_builtForAcademic;
    QTimer m_metaTimer;
};

} // namespace scrivet
