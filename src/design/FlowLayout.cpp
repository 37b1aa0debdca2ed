/*
 * Adapts the row arithmetic of m_geometry to Qt's layout interface. Measuring and placing both
 * start from idealSizes, so the height promised for a width matches the rows set later at that
 * width. The layout owns its items until takeAt hands them out.
 */
#include "design/FlowLayout.h"

#include <cmath>

namespace scrivet {

FlowLayout::FlowLayout(double spacing, double lineSpacing, QWidget *parent)
    : QLayout(parent)
    , m_geometry{spacing, lineSpacing}
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // QLayout leaves its items to the subclass; takeAt(0) returns null once the list is empty,
    // which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // value() gives null for an index out of range, as Qt expects when it walks a layout.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

std::vector<QSizeF> FlowLayout::idealSizes() const
{
    std::vector<QSizeF> sizes;
    sizes.reserve(static_cast<size_t>(m_items.size()));
    // An empty item, such as a hidden widget, keeps an entry with an invalid size, so index i
    // means the same item in sizes, places and m_items.
    for (const QLayoutItem *item : m_items)
        sizes.emplace_back(item->isEmpty() ? QSize() : item->sizeHint());
    return sizes;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const double inner = width - m.left() - m.right();
    return static_cast<int>(std::ceil(m_geometry.sizeThatFits(inner, idealSizes()).height())) + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    const QSizeF size = m_geometry.sizeThatFits(std::nullopt, idealSizes());
    return QSize(static_cast<int>(std::ceil(size.width())) + m.left() + m.right(),
                 static_cast<int>(std::ceil(size.height())) + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const
{
    // The widest and the tallest item set the minimum, not their sum, since items can wrap.
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const std::vector<QSizeF> sizes = idealSizes();
    const std::vector<QPointF> places = m_geometry.placeSubviews(QRectF(inner), sizes);
    for (size_t i = 0; i < places.size(); ++i)
        m_items[static_cast<qsizetype>(i)]->setGeometry(QRectF(places[i], sizes[i]).toRect());
}

} // namespace scrivet
