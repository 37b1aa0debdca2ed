#pragma once

#include <QHash>
#include <QUuid>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace scrivet {

class CompositionViewModel;
class MarginMaterialRow;

// The piece's working notes, 12 points apart. While the writer is stuck on
// a paragraph and asked for related material, the notes sharing most words
// with it come first under "RELATED TO THE PARAGRAPH YOU'RE ON" with
// "show all" beside it. Rows are kept by the note's id and reordered in
// place.
class MaterialTab final : public QWidget {
    Q_OBJECT

public:
    explicit MaterialTab(CompositionViewModel &viewModel, QWidget *parent = nullptr);

    QList<MarginMaterialRow *> rows() const;
    bool showsHeading() const;
    bool showsEmptyText() const;
    QAbstractButton *showAllButton() const { return m_showAll; }

private:
    void refresh();

    CompositionViewModel &m_viewModel;
    QVBoxLayout *m_column;
    QWidget *m_heading;
    QAbstractButton *m_showAll;
    QLabel *m_empty;
    QHash<QUuid, MarginMaterialRow *> m_rows;
};

} // namespace scrivet
