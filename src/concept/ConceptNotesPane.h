#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace scrivet {

class RoomButton;
class ConceptViewModel;
class ManualNoteEditor;

// The working notes beside the interview: their count and the add button,
// the dimension filter, the manual editor, the extraction and the cards.
class ConceptNotesPane final : public QWidget {
    Q_OBJECT

public:
    explicit ConceptNotesPane(ConceptViewModel &viewModel, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void refreshManualEditor();

    ConceptViewModel &m_viewModel;
    QLabel *m_count;
    RoomButton *m_add;
    QList<RoomButton *> m_filters;
    QVBoxLayout *m_column;
    ManualNoteEditor *m_manualEditor = nullptr;
    QLabel *m_error;
    RoomButton *m_extract;
    QWidget *m_cards;
    QVBoxLayout *m_cardColumn;
};

} // namespace scrivet
