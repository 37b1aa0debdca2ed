/*
 * Builds the row once, in the constructor: the note's text, then badges if there are any, then a
 * button per cell or the line for an unmapped note. The row does not listen for changes, so a
 * later change in the note or its fits does not show in a row already built. Clicks go the other
 * way: a button looks the note up again by its id and asks the view model to toggle the
 * reservation.
 */
#include "material/MaterialNoteRow.h"

#include "design/StyledLabel.h"
#include "material/MaterialMapControls_p.h"
#include "material/core/MaterialMapText.h"
#include "material/core/MaterialMapViewModel.h"
#include "model/discovery/WorkingNote.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

QColor badgeColor(NoteBadge::Kind kind)
{
    // There is no default label, so a compiler can warn when a new kind is left out; splitDecision
    // shares the final return.
    switch (kind) {
    case NoteBadge::Kind::surprise: return MapColors::plum();
    case NoteBadge::Kind::bestFit: return MapColors::accent();
    case NoteBadge::Kind::splitDecision: break;
    }
    return MapColors::umber();
}

} // namespace

MaterialNoteRow::MaterialNoteRow(WorkingNote &note, MaterialMapViewModel &viewModel, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("materialNoteRow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 14, 20, 14);
    column->setSpacing(9);

    // The note's own text falls back to the serif design.
    QLabel *text =
        styledLabel(note.text(), mapStyle(13.5, QFont::Normal, FontDesign::serif), MapColors::ink(), false, this);
    text->setObjectName(QStringLiteral("noteText"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);

    const std::vector<NoteBadge> badges = viewModel.badges(note);
    if (!badges.empty()) {
        auto *badgeRow = new QHBoxLayout;
        badgeRow->setSpacing(6);
        for (const NoteBadge &badge : badges)
            badgeRow->addWidget(new Badge(badge.text, badgeColor(badge.kind), this), 0, Qt::AlignVCenter);
        badgeRow->addStretch(1);
        column->addLayout(badgeRow);
    }

    const std::vector<FitCell> cells = viewModel.cells(note);
    // An unmapped note ends the constructor in this branch, so anything every row needs must be
    // added above it.
    if (cells.empty()) {
        QLabel *line = styledLabel(MaterialMapText::notYetMapped, mapStyle(11.5), MapColors::inkFaint(), false, this);
        line->setObjectName(QStringLiteral("notYetMapped"));
        column->addWidget(line);
        return;
    }
    auto *cellRow = new QHBoxLayout;
    cellRow->setSpacing(8);
    // The click handler runs long after the constructor, so it keeps the id instead of the note
    // reference, and a QPointer that becomes null once the view model is destroyed.
    const QUuid noteID = note.id();
    QPointer<MaterialMapViewModel> model(&viewModel);
    for (const FitCell &cell : cells) {
        auto *button = new FitCellButton(cell, this);
        button->setObjectName(QStringLiteral("fitCell%1").arg(cell.promptNumber));
        connect(button, &QAbstractButton::clicked, this, [model, noteID, promptID = cell.promptID] {
            if (!model)
                return;
            // A note that is no longer in the context gives null here, and the click then does
            // nothing.
            if (WorkingNote *target = model->context().object<WorkingNote>(noteID))
                model->toggleReservation(*target, promptID);
        });
        cellRow->addWidget(button, 0, Qt::AlignTop);
    }
    // The stretch takes the spare width, which keeps the cells together at the start of the row.
    cellRow->addStretch(1);
    column->addLayout(cellRow);
}

} // namespace scrivet
