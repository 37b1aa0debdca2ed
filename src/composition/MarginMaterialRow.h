#pragma once

#include "composition/core/MaterialTabText.h"

#include <QWidget>

class QLabel;

namespace scrivet {

class WorkingNote;

namespace detail {
class MarginText;
}

// One working note in the margin's material tab, on a light-paper card: a
// first row with the pin (pinned notes) and the dimension's abbreviation,
// then the note's text. The row keeps its place (and its 6-point gap) when
// it holds neither.
class MarginMaterialRow final : public QWidget {
    Q_OBJECT

public:
    explicit MarginMaterialRow(const WorkingNote &note, QWidget *parent = nullptr);

    void setNote(const WorkingNote &note);
    const MaterialTabText::Row &row() const { return m_row; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void display(const MaterialTabText::Row &row);

    MaterialTabText::Row m_row;
    QWidget *m_pin;
    QLabel *m_dimension;
    detail::MarginText *m_text;
};

} // namespace scrivet
