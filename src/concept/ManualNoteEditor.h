#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace scrivet {

class RoomButton;
class ConceptViewModel;

// The writer's own note: its text, at most one dimension, Cancel and Save.
class ManualNoteEditor final : public QWidget {
    Q_OBJECT

public:
    explicit ManualNoteEditor(ConceptViewModel &viewModel, QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    ConceptViewModel &m_viewModel;
    QPlainTextEdit *m_editor;
    QList<RoomButton *> m_chips;
    RoomButton *m_save;
};

} // namespace scrivet
