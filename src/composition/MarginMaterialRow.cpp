/*
 * Shows one working note as a small painted card. A note is first turned into plain values by
 * MaterialTabText::row, and display writes those into the pin, the dimension label and the text.
 * The constructor builds the children and then fills them through setNote, the same path a later
 * update takes, so a row can be kept and handed a changed note.
 */
#include "composition/MarginMaterialRow.h"

#include "composition/MarginSidebarLook_p.h"
#include "design/SymbolPainter.h"
#include "model/discovery/WorkingNote.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// The pin drawn at 8 points in ochre.
class PinMark final : public QWidget {
public:
    explicit PinMark(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(8, 8);
        setObjectName(QStringLiteral("materialPin"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, Symbol::pinFill, QRectF(rect()), roomLook::ochre());
    }
};

} // namespace

MarginMaterialRow::MarginMaterialRow(const WorkingNote &note, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("marginMaterialRow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 11, 14, 11);
    column->setSpacing(6);
    auto *first = new QWidget(this);
    auto *row = new QHBoxLayout(first);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_pin = new PinMark(first);
    row->addWidget(m_pin, 0, Qt::AlignVCenter);
    m_dimension = roomLook::label(QString(), roomLook::pontano(8.5, QFont::DemiBold, FontDesign::standard, 0.8),
                                  roomLook::ink(0.4), false, first);
    m_dimension->setObjectName(QStringLiteral("materialDimension"));
    row->addWidget(m_dimension, 0, Qt::AlignVCenter);
    // Takes the spare width, so the pin and the label stay together at the left.
    row->addStretch(1);
    // An empty first row keeps its line, so every note's text starts alike.
    first->setFixedHeight(QFontMetrics(m_dimension->font()).height());
    column->addWidget(first);
    m_text =
        new MarginText(QString(), roomLook::pontano(13, QFont::Normal, FontDesign::serif), roomLook::ink(0.8), 3, this);
    m_text->setObjectName(QStringLiteral("materialText"));
    column->addWidget(m_text);
    // Has to come after the children are built, since display writes to the pin, the label and the
    // text.
    setNote(note);
}

void MarginMaterialRow::setNote(const WorkingNote &note)
{
    display(MaterialTabText::row(note));
}

void MarginMaterialRow::display(const MaterialTabText::Row &row)
{
    // A new row's text is a null string, so its first call goes through even when the values equal
    // the default m_row. After that, equal values leave the widgets untouched.
    if (row == m_row && !m_text->text().isNull())
        return;
    m_row = row;
    setProperty("noteID", row.id);
    m_pin->setVisible(row.pinned);
    m_dimension->setText(row.dimension);
    m_dimension->setVisible(!row.dimension.isEmpty());
    m_text->setText(row.text);
}

void MarginMaterialRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // A pen one point wide is centred on its path. Half a point inwards keeps the whole hairline
    // inside the widget: a card 200 wide is outlined from 0.5 to 199.5.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.fillPath(card, roomLook::lightPaper());
    // The card's paper is the margin's own; a hairline shows its edge.
    painter.setPen(QPen(roomLook::lightRule(), 1));
    painter.drawPath(card);
}

} // namespace scrivet
