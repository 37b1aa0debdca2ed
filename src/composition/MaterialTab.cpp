/*
 * Lists the piece's working notes as cards, under an optional heading with a button to show them
 * all, or a line of text when there are none. The view model is the only source: refresh reads the
 * whole content from it, at construction and whenever the notes or the rank anchor change. Rows
 * are kept by note id, so a note that stays in the list keeps its widget while it is updated or
 * moved.
 */
#include "composition/MaterialTab.h"

#include "composition/MarginMaterialRow.h"
#include "composition/MarginSidebarLook_p.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/MaterialTabText.h"
#include "design/FocusRing.h"
#include "design/HoverButton.h"
#include "model/discovery/WorkingNote.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// "show all": plain text, half-strength ink, no chrome.
class ShowAllButton final : public HoverButton {
public:
    explicit ShowAllButton(QWidget *parent) : HoverButton(parent)
    {
        setObjectName(QStringLiteral("materialShowAll"));
        setText(MaterialTabText::showAllTitle());
        setToolTip(QStringLiteral("List every note in its usual order"));
        setFont(roomLook::pontano(10.5));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    // The text with one point to spare on either side, without the padding a styled button would
    // add.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(text()) + 2, metrics.height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QFont drawn = font();
        // The button has no frame, so the underline is what marks it under the mouse or with
        // keyboard focus.
        drawn.setUnderline(underMouse() || showsFocusRing(*this));
        painter.setFont(drawn);
        painter.setPen(roomLook::ink(isDown() ? 0.7 : 0.5));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

MaterialTab::MaterialTab(CompositionViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("materialTab"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);

    m_heading = new QWidget(this);
    m_heading->setObjectName(QStringLiteral("materialRelatedHeading"));
    auto *heading = new QHBoxLayout(m_heading);
    heading->setContentsMargins(0, 0, 0, 0);
    heading->setSpacing(6);
    heading->addWidget(roomLook::label(MaterialTabText::relatedHeading(),
                                       roomLook::pontano(9, QFont::DemiBold, FontDesign::standard, 0.8),
                                       roomLook::ochre(), false, m_heading),
                       0, Qt::AlignVCenter);
    heading->addSpacing(8);
    heading->addStretch(1);
    m_showAll = new ShowAllButton(m_heading);
    heading->addWidget(m_showAll, 0, Qt::AlignVCenter);
    // The click goes to the view model and touches no row; the rows change only in refresh.
    connect(m_showAll, &QAbstractButton::clicked, this, [this] { MaterialTabText::showAll(m_viewModel); });
    m_column->addWidget(m_heading);

    m_empty = roomLook::label(MaterialTabText::emptyText(), roomLook::italic(roomLook::pontano(12)), roomLook::ink(0.4),
                              true, this);
    m_empty->setObjectName(QStringLiteral("materialEmpty"));
    m_column->addWidget(m_empty);

    connect(&viewModel, &CompositionViewModel::changed, this, [this](CompositionViewModel::Field field) {
        using Field = CompositionViewModel::Field;
        if (field == Field::workingNotes || field == Field::materialRankAnchor)
            refresh();
    });
    refresh();
}

// Matches rows to notes by id, taking each reused row out of m_rows, so what remains there belongs
// to notes no longer listed. With rows A, B, C and new notes C, A: C moves from index 4 to 2,
// which pushes A to 3, where it belongs, and B is left over and deleted.
void MaterialTab::refresh()
{
    const MaterialTabText::Content content = MaterialTabText::content(m_viewModel);
    m_heading->setVisible(content.ranked);
    m_empty->setVisible(content.notes.isEmpty());
    // The heading and the empty text hold indexes 0 and 1. Hiding them does not remove them from
    // the layout, so this offset is constant.
    constexpr int firstRow = 2;
    QHash<QUuid, MarginMaterialRow *> kept;
    for (qsizetype i = 0; i < content.notes.size(); ++i) {
        const WorkingNote &note = *content.notes[i];
        // Gives null for an id without a row, and a new row is then made.
        MarginMaterialRow *row = m_rows.take(note.id());
        if (row)
            row->setNote(note);
        else
            row = new MarginMaterialRow(note, this);
        kept.insert(note.id(), row);
        // A new row is not in the layout yet, so indexOf gives -1 and it is inserted. A row
        // already in place is not touched, which avoids needless layout work.
        if (m_column->indexOf(row) != firstRow + i) {
            m_column->removeWidget(row);
            m_column->insertWidget(firstRow + int(i), row);
        }
    }
    // Deleting a widget also removes it from the layout and from its parent.
    for (MarginMaterialRow *gone : std::as_const(m_rows))
        delete gone;
    m_rows = kept;
}

// Read from the layout because the hash has no order. The cast drops the heading and the empty
// text, which share the column.
QList<MarginMaterialRow *> MaterialTab::rows() const
{
    QList<MarginMaterialRow *> list;
    for (int i = 0; i < m_column->count(); ++i) {
        if (auto *row = qobject_cast<MarginMaterialRow *>(m_column->itemAt(i)->widget()))
            list.append(row);
    }
    return list;
}

bool MaterialTab::showsHeading() const
{
    // Asks for the widget's own hidden flag and not isVisible, which would be false whenever the
    // tab itself is off screen.
    return !m_heading->isHidden();
}

bool MaterialTab::showsEmptyText() const
{
    return !m_empty->isHidden();
}

} // namespace scrivet
