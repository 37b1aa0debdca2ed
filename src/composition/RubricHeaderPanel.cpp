/*
 * Lays a rubric standing out as a grid of criterion cells between two hairlines, with a note and a
 * link below, and opens a criterion's details in a popover when its cell is clicked. The
 * constructor builds the frame once; rebuild() makes the cells and fills in the texts, and
 * setStanding() runs it again for a changed standing or title. Cells are found by the criterion id
 * they carry as a property. m_popover and m_openCriterion describe the same open popover and are
 * set and cleared together.
 */
#include "composition/RubricHeaderPanel.h"

#include "brief/views/RubricCriterionViews.h"
#include "composition/CompositionLook_p.h"
#include "composition/core/RubricPillSummary.h"
#include "design/FocusRingOverlay.h"
#include "design/Popover.h"
#include "design/SymbolPainter.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace scrivet {

using namespace detail;

namespace {

// A hairline of the rule colour, 0.75 points high.
class Hairline final : public QWidget {
public:
    // Widget heights are whole numbers, so it takes 1 and the painting fills 0.75 of that.
    explicit Hairline(QWidget *parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(0, 0, width(), 0.75), roomLook::rule());
    }
};

// One criterion: its short name, then (at the trailing edge) its level or
// "–" and a chevron, over a dotted rule.
class CriterionCell final : public QAbstractButton {
public:
    // Copies what it shows and keeps no reference to the entry or the standing. A cell therefore
    // never changes, and a new standing needs new cells.
    CriterionCell(const RubricStanding::Entry &entry, const RubricStanding &standing, QWidget *parent)
        : QAbstractButton(parent)
        , m_name(entry.shortName)
        , m_level(RubricPillSummary::cellLevel(entry))
        , m_hasLevel(entry.estimatedLevel().has_value())
        , m_low(RubricPillSummary::cellIsLow(entry, standing.levels))
        , m_opacity(RubricPillSummary::cellOpacity(standing.freshness))
    {
        setObjectName(QStringLiteral("rubricCriterionCell"));
        // The panel handles its cells as plain buttons and tells them apart by this property:
        // rebuild(), cellFor() and gridIDs() all read it.
        setProperty("criterionID", entry.criterion.id);
        setProperty("low", m_low);
        setProperty("level", m_level);
        setText(m_name);
        setToolTip(entry.criterion.name);
        setAccessibleName(RubricPillSummary::cellAccessibilityLabel(entry));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // The cell fills the width of its column, which puts the chevron and the dots' end at the
        // column's edge, while the height stays at the hint.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QString levelText() const { return m_level; }
    bool isLow() const { return m_low; }
    double cellOpacity() const { return m_opacity; }

    // The full name, the level and the 7.5 wide chevron with gaps of 8 between them. The 16 added
    // to the height is 8 above and 8 below the text, and paintEvent() counts on the upper 8.
    QSize sizeHint() const override
    {
        const QFontMetricsF name(nameFont());
        const QFontMetricsF level(levelFont());
        const double width = name.horizontalAdvance(m_name) + 8 + level.horizontalAdvance(m_level) + 8 + 7.5;
        return QSize(int(std::ceil(width)), int(std::ceil(std::max(name.height(), level.height()) + 16)));
    }
    // Keeps 40 for the name, which is shortened when it needs more; the level and the chevron
    // always keep their full width.
    QSize minimumSizeHint() const override
    {
        const QFontMetricsF level(levelFont());
        return QSize(int(std::ceil(40 + 8 + level.horizontalAdvance(m_level) + 8 + 7.5)), sizeHint().height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Pressing dims the cell further instead of replacing its opacity: a cell at 0.5 is drawn
        // at 0.35 while down.
        painter.setOpacity(m_opacity * (isDown() ? 0.7 : 1.0));
        const QFont levelFace = levelFont();
        const QFontMetricsF levelMetrics(levelFace);
        const QFontMetricsF nameMetrics(nameFont());
        // Name and level can differ in weight, so both sit on one baseline taken from the larger
        // ascent.
        const double baseline = 8 + std::max(nameMetrics.ascent(), levelMetrics.ascent());

        // The trailing edge: chevron, then the level before it.
        const double chevronSize = 7.5;
        // Places are worked out from the right edge inwards. In a cell 200 wide the chevron starts
        // at 192.5; a level 10 wide then starts at 192.5 - 8 - 10 = 174.5, which leaves the name
        // 166.5.
        const double chevronX = width() - chevronSize;
        paintSymbol(painter, Symbol::chevronRight,
                    QRectF(chevronX, baseline - chevronSize - 1, chevronSize, chevronSize), roomLook::faintInk());
        const double levelWidth = levelMetrics.horizontalAdvance(m_level);
        const double levelX = chevronX - 8 - levelWidth;
        painter.setFont(levelFace);
        // A missing level is tested first, so its dash stays faint whatever m_low says.
        painter.setPen(!m_hasLevel ? roomLook::faintInk() : m_low ? roomLook::brown() : roomLook::mutedInk());
        painter.drawText(QPointF(levelX, baseline), m_level);

        painter.setFont(nameFont());
        painter.setPen(m_low ? roomLook::brown() : roomLook::ink(0.85));
        // In a very narrow cell the level's start can fall below 8, and the room for the name must
        // not become negative.
        const double nameRoom = std::max(0.0, levelX - 8);
        painter.drawText(QPointF(0, baseline), nameMetrics.elidedText(m_name, Qt::ElideRight, nameRoom));

        // A row of dots along the bottom edge.
        QPen dots(roomLook::faintInk(), 0.75);
        QColor dotColor = roomLook::faintInk();
        dotColor.setAlphaF(0.6);
        dots.setColor(dotColor);
        dots.setCapStyle(Qt::RoundCap);
        // Qt counts dash patterns in pen widths, hence the division by 0.75: a dash of 0.5 and a
        // gap of 2.5, so a dot every 3. The round caps add half a pen width at each end, which
        // turns the short dash into a dot.
        dots.setDashPattern({0.5 / 0.75, 2.5 / 0.75});
        painter.setPen(dots);
        // Half the pen width above the bottom, so the whole line lies inside the cell.
        const double y = height() - 0.375;
        painter.drawLine(QPointF(0, y), QPointF(width(), y));
    }

private:
    static QFont nameFont() { return roomLook::pontano(12.5); }
    QFont levelFont() const { return roomLook::pontano(12.5, m_low ? QFont::Medium : QFont::Normal); }

    QString m_name;
    QString m_level;
    bool m_hasLevel;
    bool m_low;
    double m_opacity;
};

// "Open in Rubric panel": underlined green text.
class PanelLink final : public QAbstractButton {
public:
    // Made without a text, which rebuild() sets because it depends on the panel's title. The font
    // is stored in the widget so that sizeHint() and paintEvent() use the same one, underline
    // included.
    explicit PanelLink(QWidget *parent) : QAbstractButton(parent)
    {
        QFont font = roomLook::pontano(11.5, QFont::Medium);
        font.setUnderline(true);
        setFont(font);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 1, int(std::ceil(metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(isDown() ? 0.7 : 1.0);
        painter.setFont(font());
        painter.setPen(roomLook::green());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

} // namespace

// Both callbacks may be empty: the link then does nothing, and the details are given no paragraph
// handler.
RubricHeaderPanel::RubricHeaderPanel(const RubricStanding &standing, const QString &title,
                                     std::function<void(int)> onSelectParagraph, std::function<void()> onOpenPanel,
                                     QWidget *parent)
    : QWidget(parent)
    , m_standing(standing)
    , m_title(title)
    , m_onSelectParagraph(std::move(onSelectParagraph))
    , m_onOpenPanel(std::move(onOpenPanel))
{
    setObjectName(QStringLiteral("rubricPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Hairline(this));
    column->addSpacing(6);
    m_grid = new QWidget(this);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setHorizontalSpacing(44);
    // With no space between rows, the dotted rule of one cell lies directly above the next cell.
    m_gridLayout->setVerticalSpacing(0);
    column->addWidget(m_grid);
    column->addSpacing(12);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(0);
    m_note = roomLook::label(QString(), roomLook::italic(roomLook::pontano(11.5)), roomLook::faintInk(), false, this);
    m_note->setObjectName(QStringLiteral("rubricPanelNote"));
    footer->addWidget(m_note, 0, Qt::AlignBaseline);
    footer->addStretch(1);
    footer->addSpacing(12);
    m_openPanel = new PanelLink(this);
    m_openPanel->setObjectName(QStringLiteral("rubricOpenPanelButton"));
    // Connected once, as the link stays through every rebuild; only the cells are replaced and
    // connected again.
    connect(m_openPanel, &QAbstractButton::clicked, this, [this] {
        if (m_onOpenPanel)
            m_onOpenPanel();
    });
    footer->addWidget(m_openPanel, 0, Qt::AlignBaseline);
    column->addLayout(footer);
    column->addSpacing(14);
    column->addWidget(new Hairline(this));
    // Has to come last, since it fills the grid, the note and the link made above.
    rebuild();
}

// The popover goes while the members are still there, because its callbacks reach into this panel.
// The pointer is already null if the popover was deleted before.
RubricHeaderPanel::~RubricHeaderPanel()
{
    if (m_popover)
        delete m_popover.data();
}

void RubricHeaderPanel::setStanding(const RubricStanding &standing, const QString &title)
{
    // An equal standing and title change nothing, so an open popover stays open and the cells are
    // kept.
    if (standing == m_standing && title == m_title)
        return;
    m_standing = standing;
    m_title = title;
    // Before the rebuild, because the popover was opened at a cell that is about to be deleted and
    // shows details from the old standing.
    closePopover();
    rebuild();
}

// Replaces all cells and sets the texts that depend on the standing or the title. Anything holding
// a cell's pointer has to let go of it before this runs.
void RubricHeaderPanel::rebuild()
{
    // Deleting a cell also takes it out of the grid layout, so the new cells go into empty places.
    for (QAbstractButton *cell : std::as_const(m_cells))
        delete cell;
    m_cells.clear();
    const int count = int(m_standing.entries.size());
    // Each row holds the index of its left entry and, if there is one, of its right entry; without
    // it the right place stays empty.
    const QList<std::pair<int, std::optional<int>>> rows = RubricPillSummary::gridRows(count);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const auto place = [&](int index, int columnIndex) {
            auto *cell = new CriterionCell(m_standing.entries.at(size_t(index)), m_standing, m_grid);
            // The click carries the id, by which openCriterionPopover() finds both the entry and
            // the cell.
            const QString id = m_standing.entries.at(size_t(index)).criterion.id;
            connect(cell, &QAbstractButton::clicked, this, [this, id] { openCriterionPopover(id); });
            m_gridLayout->addWidget(cell, int(r), columnIndex);
        };
        place(rows.at(r).first, 0);
        if (rows.at(r).second)
            place(*rows.at(r).second, 1);
    }
    // Cells in the brief's order, whatever column they stand in.
    for (const RubricStanding::Entry &entry : m_standing.entries) {
        // The cells were created row by row, which need not be the order of the entries: if a row
        // holds entries 0 and 3, they were made one after the other. The contains() test lets two
        // entries with the same id take two different cells.
        for (QAbstractButton *cell : m_grid->findChildren<QAbstractButton *>()) {
            if (cell->property("criterionID").toString() == entry.criterion.id && !m_cells.contains(cell)) {
                m_cells.append(cell);
                break;
            }
        }
    }
    m_gridLayout->setColumnStretch(0, 1);
    // A single criterion leaves column 1 without a share of the width. The layout remembers
    // stretches, so this is set on every rebuild, as the count may have changed.
    m_gridLayout->setColumnStretch(1, count > 1 ? 1 : 0);

    const std::optional<QString> note = RubricPillSummary::footerNote(m_standing.freshness);
    // Without a note the label stays in the footer with an empty text, so the link keeps its
    // place.
    m_note->setText(note.value_or(QString()));
    m_openPanel->setText(RubricPillSummary::openPanelLabel(m_title));
    m_openPanel->setAccessibleName(m_openPanel->text());
    m_openPanel->setToolTip(RubricPillSummary::openPanelToolTip(m_title));
    // The link's size hint follows its text, so the footer has to ask for it again.
    m_openPanel->updateGeometry();
    setAccessibleName(RubricPillSummary::panelAccessibilityLabel(m_title));
}

// Null when no cell carries the id.
QAbstractButton *RubricHeaderPanel::cellFor(const QString &criterionID) const
{
    for (QAbstractButton *cell : m_cells) {
        if (cell->property("criterionID").toString() == criterionID)
            return cell;
    }
    return nullptr;
}

QString RubricHeaderPanel::footerNote() const
{
    return m_note->text();
}

// Reads the layout itself and not m_cells, so it tells where the cells really stand. Each row
// gives two strings, left and right, and an empty place gives an empty one.
QList<QStringList> RubricHeaderPanel::gridIDs() const
{
    QList<QStringList> grid;
    for (int r = 0; r < m_gridLayout->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < 2; ++c) {
            QLayoutItem *item = m_gridLayout->itemAtPosition(r, c);
            row.append(item && item->widget() ? item->widget()->property("criterionID").toString() : QString());
        }
        grid.append(row);
    }
    return grid;
}

// Can be called with nothing open.
void RubricHeaderPanel::closePopover()
{
    m_openCriterion.reset();
    if (m_popover) {
        Popover *old = m_popover;
        // Cleared before close(), so that the handler of the closed signal no longer sees this
        // popover as the current one and leaves its deletion to the lines below.
        m_popover.clear();
        old->close();
        // Not deleted at once, because the call can come from inside the popover, when a paragraph
        // is picked in its details.
        old->deleteLater();
    }
}

// An id without an entry or a cell changes nothing; a popover that is already open then stays,
// since it is closed only after both have been found.
void RubricHeaderPanel::openCriterionPopover(const QString &criterionID)
{
    const RubricStanding::Entry *entry = nullptr;
    for (const RubricStanding::Entry &candidate : m_standing.entries) {
        if (candidate.criterion.id == criterionID)
            entry = &candidate;
    }
    QAbstractButton *cell = cellFor(criterionID);
    if (!entry || !cell)
        return;
    // One popover at a time: opening another replaces it.
    closePopover();
    m_openCriterion = criterionID;

    std::function<void(int)> selectParagraph;
    // An empty callback is passed on as an empty function. Wrapped in the lambda it would look
    // usable, and calling it would throw.
    if (m_onSelectParagraph) {
        // closePopover() only schedules the deletion, so the details holding this function are
        // still alive when the next line runs.
        selectParagraph = [this](int paragraph) {
            // The popover goes before the editor highlights the paragraph.
            closePopover();
            m_onSelectParagraph(paragraph);
        };
    }
    // From here on each widget is handed to the next: the scroll area takes the details, and the
    // popover is given the scroll area.
    auto *detail = new RubricCriterionDetail(*entry, m_standing, true, selectParagraph);
    detail->setContentsMargins(18, 18, 18, 18);
    detail->setFixedWidth(400);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("rubricCriterionScroll"));
    scroll->setWidget(detail);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    new FocusRingOverlay(scroll, Popover::cornerRadius);
    scroll->setAutoFillBackground(true);
    QPalette palette = scroll->palette();
    palette.setColor(QPalette::Window, roomLook::lightPaper());
    palette.setColor(QPalette::Highlight, roomLook::green());
    scroll->setPalette(palette);
    detail->setAutoFillBackground(true);
    detail->setPalette(palette);
    // Wrapped text gets its height from its width, so the details are measured at the 400 they are
    // fixed to; the size hint serves only when there is no such relation.
    const int ideal = detail->hasHeightForWidth() ? detail->heightForWidth(400) : detail->sizeHint().height();
    scroll->setFixedWidth(400 + 2);
    // Details 300 high give 302. Short ones of 30 are raised to 60, and long ones of 900 stop at
    // 560 and scroll.
    scroll->setFixedHeight(std::clamp(ideal + 2, 60, 560));

    m_popover = new Popover(scroll, this);
    m_popover->setObjectName(QStringLiteral("rubricCriterionPopover"));
    // The handler needs a pointer of its own, because m_popover may be empty or point to a later
    // popover by the time the signal comes.
    Popover *shown = m_popover;
    connect(shown, &Popover::closed, this, [this, shown] {
        // Handles a popover that closes by itself, for which closePopover() has not run. One that
        // was already replaced must not clear the state of its successor.
        if (m_popover == shown) {
            m_openCriterion.reset();
            m_popover.clear();
            // Deferred, because the popover is still in the middle of sending this signal.
            shown->deleteLater();
        }
    });
    // Shown last, when its size is fixed and the closed signal is connected.
    m_popover->popUp(cell);
}

} // namespace scrivet
