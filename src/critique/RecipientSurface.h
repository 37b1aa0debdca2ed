#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace scrivet {

class CritiqueButton;
class CritiqueViewModel;

// Before a reading: the draft to critique in an editor, the reader picker
// and the grammar switch, and "Run critique".
class RecipientSurface final : public QWidget {
    Q_OBJECT

public:
    explicit RecipientSurface(CritiqueViewModel &viewModel, QWidget *parent = nullptr);
    QPlainTextEdit *editor() const { return m_editor; }
    CritiqueButton *runButton() const { return m_run; }

private:
    void refresh();

    CritiqueViewModel &m_viewModel;
    QPlainTextEdit *m_editor;
    CritiqueButton *m_run;
};

} // namespace scrivet
