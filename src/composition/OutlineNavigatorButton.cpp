/*
 * Paints a pill that names the current outline row and opens the list of rows in a popover. Data
 * comes one way: the view model's change signal leads to refresh(), which fills the row model, and
 * the title, width and visibility are then read back from that model. The popover's list is built
 * on the same model, so a row chosen there comes back as a signal to choose(), which closes the
 * popover and passes the paragraph to the view model. Click and shortcut share toggleOutline().
 */
#include "composition/OutlineNavigatorButton.h"

#include "composition/CompositionLook_p.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/HeaderPillText.h"
#include "design/Popover.h"
#include "design/SymbolPainter.h"
#include "papercheck/OutlineNavigatorView.h"
#include "papercheck/core/OutlineNavigatorModel.h"

#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// sizeHint() and paintEvent() both add up these lengths, so a change here moves the drawing and
// the requested width together.
constexpr double symbolSize = 9.5;
constexpr double chevronSize = 7.5;
constexpr double spacing = 6;

} // namespace

// The first refresh() comes last because it uses m_shortcut, which has no value until the body
// creates it, and because the signals must already be connected when the model gets its rows.
OutlineNavigatorButton::OutlineNavigatorButton(CompositionViewModel &viewModel, QWidget *parent)
    : QAbstractButton(parent)
    , m_viewModel(viewModel)
    , m_model(new OutlineNavigatorModel(this))
{
    setObjectName(QStringLiteral("outlineNavigatorButton"));
    setCursor(Qt::PointingHandCursor);
    // Tab can reach the pill, but a mouse click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setFont(roomLook::pontano(11.5, QFont::Medium));
    setToolTip(outlinePill::toolTip());
    m_shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), this);
    // The shortcut works from anywhere in the window, without the pill having focus.
    m_shortcut->setContext(Qt::WindowShortcut);
    connect(m_shortcut, &QShortcut::activated, this, &OutlineNavigatorButton::toggleOutline);
    connect(this, &QAbstractButton::clicked, this, &OutlineNavigatorButton::toggleOutline);
    connect(m_model, &OutlineNavigatorModel::paragraphSelected, this, &OutlineNavigatorButton::choose);
    // The current row decides the title and so the width, which is why the layout is told as well
    // as the painter.
    connect(m_model, &OutlineNavigatorModel::currentRowChanged, this, [this] {
        setAccessibleName(outlinePill::accessibleName(m_model->currentRow()));
        updateGeometry();
        update();
    });
    connect(&m_viewModel, &CompositionViewModel::changed, this, [this](CompositionViewModel::Field field) {
        using Field = CompositionViewModel::Field;
        // These fields feed the rows or the paragraphs they stand for, so the list is rebuilt. A
        // caret move only passes the new index and keeps the rows.
        if (field == Field::paperCheck || field == Field::plainOutlineRows || field == Field::paragraphs)
            refresh();
        else if (field == Field::activeParagraphIndex)
            m_model->setActiveParagraph(m_viewModel.activeParagraphIndex());
    });
    refresh();
}

void OutlineNavigatorButton::refresh()
{
    m_model->setRows(
        outlinePill::rows(m_viewModel.paperCheck(), m_viewModel.isAcademicPaper(), m_viewModel.plainOutlineRows()));
    // Handed over again after the rows, so the model ends up with both taken from the same state
    // of the view model.
    m_model->setActiveParagraph(m_viewModel.activeParagraphIndex());
    const bool hasRows = !m_model->rows().empty();
    // Without rows there is no pill, no popover and no shortcut.
    m_shortcut->setEnabled(hasRows);
    if (!hasRows && m_popover)
        m_popover->close();
    // Repeated here so that name and size are right even when the new rows bring no
    // currentRowChanged signal.
    setAccessibleName(outlinePill::accessibleName(m_model->currentRow()));
    setVisible(hasRows);
    updateGeometry();
    update();
}

QString OutlineNavigatorButton::titleText() const
{
    return outlinePill::title(m_model->currentRow());
}

void OutlineNavigatorButton::toggleOutline()
{
    // This method is public, so it can be called while the pill is hidden and its shortcut
    // disabled.
    if (m_model->rows().empty())
        return;
    if (showingOutline()) {
        m_popover->close();
        return;
    }
    openOutline();
}

// Builds the popover's content afresh on each opening. Only the row model outlives it, being a
// child of the button.
void OutlineNavigatorButton::openOutline()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("outlineList"));
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, roomLook::lightPaper());
    content->setPalette(palette);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel *heading =
        roomLook::label(QStringLiteral("OUTLINE"), roomLook::pontano(10, QFont::DemiBold, FontDesign::standard, 0.8),
                        roomLook::ink(0.45));
    heading->setContentsMargins(14, 12, 14, 6);
    column->addWidget(heading);
    auto *list = new OutlineNavigatorView(m_model);
    list->setContentsMargins(6, 0, 6, 10);
    auto *scroll = new QScrollArea;
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Left unfilled so that the paper colour of the content widget shows behind the rows.
    scroll->viewport()->setAutoFillBackground(false);
    // The rows take the keyboard, and the list scrolls to the row that has it.
    scroll->setFocusPolicy(Qt::NoFocus);
    column->addWidget(scroll, 1);
    content->setFixedWidth(340);
    // The popover fits its list up to 520. With a heading of 34, a list of 200 gives 34 + 200 + 2
    // = 236, while a list of 600 would give 636, is held at 520 and scrolls.
    const int listHeight = list->sizeHint().height();
    content->setFixedHeight(std::min(520, heading->sizeHint().height() + listHeight + 2));
    m_popover = new Popover(content, this);
    m_popover->setObjectName(QStringLiteral("outlinePopover"));
    // Closing deletes the popover, and the QPointer then turns null. The deletion may come a
    // little after the close, so showingOutline() tests visibility as well as the pointer.
    m_popover->setAttribute(Qt::WA_DeleteOnClose);
    m_popover->popUp(this);
}

void OutlineNavigatorButton::choose(int paragraph)
{
    // The popover goes first, then the highlight is asked for.
    if (m_popover)
        m_popover->close();
    m_viewModel.highlightParagraph(paragraph, std::nullopt, true);
}

QSize OutlineNavigatorButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Same order as the painting: margin, list symbol, title, chevron, margin. A title 100.3 wide
    // gives 10 + 9.5 + 6 + 100.3 + 6 + 7.5 + 10 = 149.3, rounded up to 150 so that the title has
    // its full room.
    const double width =
        10 + symbolSize + spacing + metrics.horizontalAdvance(titleText()) + spacing + chevronSize + 10;
    return QSize(int(std::ceil(width)), int(std::ceil(metrics.height() + 10)));
}

void OutlineNavigatorButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pulled in by half a pixel so that the outline is not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(roomLook::rule(), 0.5));
    painter.setBrush(roomLook::ink(0.04));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QColor muted = roomLook::mutedInk();
    double x = 10;
    paintSymbol(painter, Symbol::checklist, QRectF(x, (height() - symbolSize) / 2, symbolSize, symbolSize), muted);
    x += symbolSize + spacing;
    painter.setFont(font());
    painter.setPen(muted);
    const QFontMetricsF metrics(font());
    // drawText() takes the baseline at this point, so the ascent is added to the top of the
    // centred line.
    painter.drawText(QPointF(x, (height() - metrics.height()) / 2 + metrics.ascent()), titleText());
    x += metrics.horizontalAdvance(titleText()) + spacing;
    paintSymbol(painter, Symbol::chevronDown, QRectF(x, (height() - chevronSize) / 2, chevronSize, chevronSize),
                roomLook::mutedInk(0.6));
}

bool OutlineNavigatorButton::showingOutline() const
{
    return m_popover && m_popover->isVisible();
}

Popover *OutlineNavigatorButton::popover() const
{
    return m_popover;
}

} // namespace scrivet
