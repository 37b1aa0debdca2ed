/*
 * Turns laid-out text blocks into a column of Qt widgets, one slice at a time. The constructor
 * makes what fits the first time budget, and a slice that leaves blocks over queues another on the
 * event loop until m_made reaches the end of m_source. Asking for a block whose view is still to
 * come brings the making forward to that block within the call. Both ways go through make(), which
 * takes the blocks in source order and moves m_made past each one as it is made.
 */
#include "brief/views/BriefReadingText.h"

#include "brief/views/BriefViewKit_p.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QTimer>

namespace scrivet {

using namespace detail;

namespace {

// A selectable text, its first line at its top.
QLabel *topAlignedReadingText(QLabel *label)
{
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    makeSelectable(label);
    return label;
}

QLabel *readingLabel(const QString &text, double size, QFont::Weight weight, const QColor &color, FontDesign fallback)
{
    return topAlignedReadingText(briefLabel(text, size, weight, color, true, fallback));
}

QWidget *headingView(const BriefTextLayout::Block &block, qint64 level)
{
    // Level 1 or lower takes the largest size, level 2 the next, and level 3 and deeper share the
    // 13 semibold.
    QLabel *label = level <= 1 ? displayLabel(block.text, 18, Palette::ink(), true)
        : level == 2           ? displayLabel(block.text, 15.5, Palette::ink(), true)
                               : briefLabel(block.text, 13, QFont::DemiBold, Palette::ink(), true);
    topAlignedReadingText(label);
    // This margin adds to the column's spacing of 10, so a level 2 heading stands 20 below the
    // block before it and a level 3 heading 14.
    label->setContentsMargins(0, level <= 2 ? 10 : 4, 0, 0);
    return label;
}

QWidget *listView(const BriefTextLayout::Block::List &list)
{
    auto *widget = new QWidget;
    QVBoxLayout *layout = column(4, widget);
    for (const BriefTextLayout::ListItem &item : list.items) {
        QHBoxLayout *itemRow = row(6);
        // Each level indents by 18: level 0 is flush and level 2 starts at 36.
        itemRow->setContentsMargins(int(item.level * 18), 0, 0, 0);
        // The marker and the text share their font, so with both at the
        // row's top the marker stands on the text's first line.
        QLabel *marker =
            briefLabel(item.marker, 13.5, QFont::Normal, Palette::inkSecondary(), false, FontDesign::serif);
        makeSelectable(marker);
        // Markers up to 16 wide end at the same edge, so the texts of one level line up; a wider
        // marker pushes only its own text along.
        marker->setMinimumWidth(16);
        marker->setAlignment(Qt::AlignRight | Qt::AlignTop);
        itemRow->addWidget(marker, 0, Qt::AlignTop);
        itemRow->addWidget(readingLabel(item.text, 13.5, QFont::Normal, Palette::ink(), FontDesign::serif), 1,
                           Qt::AlignTop);
        layout->addLayout(itemRow);
    }
    return widget;
}

QWidget *tableView(const BriefTextLayout::Block::Table &table)
{
    auto *box = new FramedBox(2, Qt::transparent, Palette::shade(), 0.75);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    // Counts grid rows apart from table rows, because the rules take rows of their own: three
    // table rows land on 0, 2 and 4, with rules on 1 and 3.
    int gridRow = 0;
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const QStringList &cells = table.rows[r];
        for (qsizetype c = 0; c < cells.size(); ++c) {
            // The first row is set semibold as the table's header.
            grid->addWidget(readingLabel(cells.at(c), 11.5, r == 0 ? QFont::DemiBold : QFont::Normal, Palette::ink(),
                                         FontDesign::standard),
                            gridRow, int(c), Qt::AlignTop | Qt::AlignLeft);
        }
        ++gridRow;
        // A column span of -1 runs the rule to the grid's last column, however many cells the row
        // has; the last row gets no rule.
        if (r + 1 < table.rows.size())
            grid->addWidget(rule(), gridRow++, 0, 1, -1);
    }
    return box;
}

QWidget *pageMark(qint64 page)
{
    auto *widget = new QWidget;
    QHBoxLayout *layout = row(6, widget);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(rule(), 1, Qt::AlignVCenter);
    layout->addWidget(
        briefLabel(QStringLiteral("p. ") + QString::number(page), 10, QFont::Normal, Palette::inkMuted()));
    layout->addWidget(rule(), 1, Qt::AlignVCenter);
    return widget;
}

} // namespace

namespace {

// Milliseconds of making and measuring views on opening and in each later
// turn of the event loop: the first screenful at once, then the rest without
// holding a frame.
constexpr qint64 firstTurnBudget = 8;
constexpr qint64 laterTurnBudget = 4;

QWidget *briefBlockView(const BriefTextLayout::Block &block)
{
    return std::visit(
        [&](const auto &kind) -> QWidget * {
            using Kind = std::decay_t<decltype(kind)>;
            // The branches must stay `if constexpr`: `kind.level` and `kind.page` exist only in
            // their own kinds, so a plain `if` would not compile. A kind not named here is read as
            // a paragraph from block.text.
            if constexpr (std::is_same_v<Kind, BriefTextLayout::Block::Heading>)
                return headingView(block, kind.level);
            else if constexpr (std::is_same_v<Kind, BriefTextLayout::Block::List>)
                return listView(kind);
            else if constexpr (std::is_same_v<Kind, BriefTextLayout::Block::Table>)
                return tableView(kind);
            else if constexpr (std::is_same_v<Kind, BriefTextLayout::Block::PageBreak>)
                return pageMark(kind.page);
            else
                return readingLabel(block.text, 13.5, QFont::Normal, Palette::ink(), FontDesign::serif);
        },
        block.kind);
}

} // namespace

// m_source is a copy, so later turns don't depend on the caller's vector still being there.
BriefReadingText::BriefReadingText(const std::vector<BriefTextLayout::Block> &blocks, QWidget *parent)
    : QWidget(parent)
    , m_source(blocks)
    , m_layout(column(10, this))
{
    // The stretch goes in first and stays last, since make() inserts each holder just before it;
    // it keeps a short text at the top.
    m_layout->addStretch(1);
    makeFor(firstTurnBudget);
}

QWidget *BriefReadingText::blockWidget(qint64 blockID)
{
    // Blocks before m_made have been through make(), so the search starts there. With 12 made and
    // the wanted block at index 40, makeUpTo(41) makes 12 to 40 and the loop ends. An unknown id
    // makes nothing and gives null.
    for (size_t i = m_made; i < m_source.size() && !m_blocks.contains(blockID); ++i) {
        if (m_source[i].id == blockID)
            makeUpTo(i + 1);
    }
    return m_blocks.value(blockID);
}

void BriefReadingText::makeBatch()
{
    makeFor(laterTurnBudget);
}

void BriefReadingText::makeFor(qint64 budgetMs)
{
    QElapsedTimer spent;
    spent.start();
    // The clock is read between views, so a single slow view can run past the budget.
    make([&] { return spent.elapsed() < budgetMs; });
}

void BriefReadingText::makeUpTo(size_t count)
{
    make([&] { return m_made < count; });
}

void BriefReadingText::make(const std::function<bool()> &more)
{
    // Asked before the holder is made, so a call with nothing to do adds no empty item to the
    // column.
    if (m_made >= m_source.size() || !more())
        return;
    // The views of one turn share a holder that joins the column as one item:
    // the column is laid out once per holder, not once per view shown. Each
    // view is measured as it is made, so the time it takes is counted.
    auto *holder = new QWidget;
    QVBoxLayout *holderLayout = column(m_layout->spacing(), holder);
    m_layout->insertWidget(m_layout->count() - 1, holder);
    do {
        const BriefTextLayout::Block &block = m_source[m_made++];
        QWidget *view = briefBlockView(block);
        m_blocks.insert(block.id, view);
        holderLayout->addWidget(view);
        view->minimumSizeHint();
        view->sizeHint();
    } while (m_made < m_source.size() && more());
    // With `this` as the context, the queued turn is dropped if the widget is destroyed first.
    if (m_made < m_source.size())
        QTimer::singleShot(0, this, &BriefReadingText::makeBatch);
}

} // namespace scrivet
