#include "composition/DiscussionTabParts_p.h"

#include "composition/CompositionLook_p.h"
#include "design/FocusRing.h"
#include "design/SymbolPainter.h"
#include "shell/parts/ModePill.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <optional>

namespace scrivet::detail {

// ---- DiscussionTabActionButton --------------------------------------------------

namespace {

constexpr double actionIconSize = 10;
constexpr double actionGap = 6;

QFont actionTitleFont()
{
    return roomLook::pontano(11, QFont::Medium);
}

} // namespace

DiscussionTabActionButton::DiscussionTabActionButton(Symbol symbol, const QString &title, const QColor &color,
                                                     QWidget *parent)
    : PaintedButton(title, QMarginsF(11, 6, 11, 6), parent)
    , m_symbol(symbol)
    , m_color(color)
{
    setFont(actionTitleFont());
    setCursor(Qt::PointingHandCursor);
}

void DiscussionTabActionButton::setLook(Symbol symbol, const QString &title, const QColor &color)
{
    m_symbol = symbol;
    m_color = color;
    setText(title);
    setAccessibleName(title);
    updateGeometry();
    update();
}

QSize DiscussionTabActionButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double width = 11 + actionIconSize + actionGap + metrics.horizontalAdvance(text()) + 11;
    const double height = std::max(metrics.height(), actionIconSize) + 12;
    return QSizeF(width, height).toSize() + QSize(1, 0);
}

void DiscussionTabActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = m_color;
    if (!isEnabled())
        color = withOpacity(color, 0.4);
    else if (isDown())
        color = color.darker(120);
    const QRectF capsule = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(QPen(withOpacity(color, isHovering() ? 0.7 : 0.4), 0.5));
    painter.setBrush(isHovering() ? withOpacity(color, 0.06) : QColor(Qt::transparent));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    const double middle = height() / 2.0;
    paintSymbol(painter, m_symbol, QRectF(11, middle - actionIconSize / 2, actionIconSize, actionIconSize), color);
    painter.setFont(font());
    painter.setPen(color);
    painter.drawText(QRectF(11 + actionIconSize + actionGap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    if (hasFocus())
        paintFocusRing(painter, *this, capsule, capsule.height() / 2);
}

// ---- DiscussionTabDivider -------------------------------------------------------

DiscussionTabDivider::DiscussionTabDivider(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DiscussionTabDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
}

// ---- DiscussionTabPresenceRow -----------------------------------------------

DiscussionTabPresenceRow::DiscussionTabPresenceRow(MentorPresenceMode mode, QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("presenceRow"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(22, 9, 22, 9);
    m_pill = new ModePill(mode);
    m_pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_pill, 0, Qt::AlignVCenter);
    row->addStretch(1);
    setAccessibleName(m_pill->accessibleName());
}

void DiscussionTabPresenceRow::setMode(MentorPresenceMode mode)
{
    if (mode == m_pill->mode())
        return;
    m_pill->setMode(mode);
    setAccessibleName(m_pill->accessibleName());
}

MentorPresenceMode DiscussionTabPresenceRow::mode() const
{
    return m_pill->mode();
}

QSize DiscussionTabPresenceRow::sizeHint() const
{
    return QSize(44 + m_pill->sizeHint().width(), 18 + m_pill->sizeHint().height());
}

void DiscussionTabPresenceRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (underMouse() && isEnabled())
        painter.fillRect(rect(), roomLook::ink(isDown() ? 0.05 : 0.025));
    if (hasFocus())
        paintFocusRing(painter, *this, QRectF(m_pill->geometry()), m_pill->height() / 2.0);
}

// ---- DiscussionTabTurnColumn ------------------------------------------------------

DiscussionTabTurnColumn::DiscussionTabTurnColumn(int spacing, QWidget *parent) : QWidget(parent), m_spacing(spacing)
{
    setObjectName(QStringLiteral("turnColumn"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QWidget *DiscussionTabTurnColumn::page(qsizetype index)
{
    while (m_pages.size() <= index) {
        auto *page = new QWidget(this);
        page->setObjectName(QStringLiteral("turnPage"));
        page->installEventFilter(this);
        page->show();
        m_pages.append(page);
    }
    return m_pages.at(index);
}

QWidget *DiscussionTabTurnColumn::nextParent()
{
    return page(m_views.size() / pageSize);
}

void DiscussionTabTurnColumn::append(QWidget *view)
{
    QWidget *home = nextParent();
    if (view->parentWidget() != home)
        view->setParent(home);
    m_views.append(view);
    // The total at the placed width grows by the new view alone; totals at
    // other widths are measured again if ever asked for.
    const int placedWidth = std::max(width(), 1);
    const int height = view->heightForWidth(placedWidth);
    m_heights.append(height);
    m_tops.append(0);
    const auto placed = m_totals.constFind(placedWidth);
    const std::optional<int> total = placed == m_totals.cend()
        ? std::nullopt
        : std::optional(*placed + (m_views.size() > 1 ? m_spacing : 0) + height);
    m_totals.clear();
    if (total)
        m_totals.insert(placedWidth, *total);
    placeFrom(m_views.size() - 1);
    view->show();
    updateGeometry();
}

void DiscussionTabTurnColumn::setViews(const QList<QWidget *> &views)
{
    m_views = views;
    for (qsizetype i = 0; i < m_views.size(); ++i) {
        QWidget *home = page(i / pageSize);
        if (m_views.at(i)->parentWidget() != home)
            m_views.at(i)->setParent(home);
    }
    // Pages left empty go.
    const qsizetype pagesUsed = (m_views.size() + pageSize - 1) / pageSize;
    while (m_pages.size() > pagesUsed)
        delete m_pages.takeLast();
    m_totals.clear();
    m_heights.clear();
    m_tops.clear();
    for (QWidget *view : std::as_const(m_views)) {
        m_heights.append(view->heightForWidth(std::max(width(), 1)));
        m_tops.append(0);
    }
    placeFrom(0);
    for (QWidget *view : std::as_const(m_views))
        view->show();
    updateGeometry();
}

int DiscussionTabTurnColumn::heightForWidth(int width) const
{
    width = std::max(width, 1);
    auto found = m_totals.constFind(width);
    if (found != m_totals.cend())
        return *found;
    int total = 0;
    for (qsizetype i = 0; i < m_views.size(); ++i)
        total += (i ? m_spacing : 0) + m_views.at(i)->heightForWidth(width);
    if (m_totals.size() > 8)
        m_totals.clear();
    m_totals.insert(width, total);
    return total;
}

QSize DiscussionTabTurnColumn::sizeHint() const
{
    // Measured at the width it has: other widths cost a layout of every turn.
    const int w = width() > 1 ? width() : 300;
    return {w, heightForWidth(w)};
}

QSize DiscussionTabTurnColumn::minimumSizeHint() const
{
    return {0, 0};
}

void DiscussionTabTurnColumn::placeFrom(qsizetype first)
{
    if (m_views.isEmpty())
        return;
    int y = first > 0 ? m_tops.at(first - 1) + m_heights.at(first - 1) + m_spacing : 0;
    for (qsizetype i = first; i < m_views.size(); ++i) {
        m_tops[i] = y;
        y += m_heights.at(i) + m_spacing;
    }
    // Each page from the first one touched spans its views; views sit in
    // their page from its top.
    for (qsizetype p = first / pageSize; p < m_pages.size(); ++p) {
        const qsizetype from = p * pageSize;
        const qsizetype to = std::min(from + pageSize, m_views.size()) - 1;
        if (from > to)
            break;
        const int top = m_tops.at(from);
        const QRect pagePlace(0, top, width(), m_tops.at(to) + m_heights.at(to) - top);
        if (m_pages.at(p)->geometry() != pagePlace)
            m_pages.at(p)->setGeometry(pagePlace);
        for (qsizetype i = std::max(from, first); i <= to; ++i) {
            const QRect place(0, m_tops.at(i) - top, width(), m_heights.at(i));
            if (m_views.at(i)->geometry() != place)
                m_views.at(i)->setGeometry(place);
        }
    }
}

void DiscussionTabTurnColumn::remeasure(qsizetype first, qsizetype end)
{
    // Only views whose height changed move the ones below them.
    const int w = std::max(width(), 1);
    qsizetype firstChanged = -1;
    for (qsizetype i = first; i < std::min(end, m_views.size()); ++i) {
        const int height = m_views.at(i)->heightForWidth(w);
        if (height != m_heights.at(i)) {
            m_heights[i] = height;
            if (firstChanged < 0)
                firstChanged = i;
        }
    }
    if (firstChanged < 0)
        return;
    m_totals.clear();
    placeFrom(firstChanged);
    updateGeometry();
}

bool DiscussionTabTurnColumn::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        remeasure(0, m_views.size());
    return QWidget::event(event);
}

bool DiscussionTabTurnColumn::eventFilter(QObject *watched, QEvent *event)
{
    // A page asks for its own views only: a long discussion is not measured
    // again for a change in one page.
    if (event->type() == QEvent::LayoutRequest) {
        if (const qsizetype page = m_pages.indexOf(watched); page >= 0)
            remeasure(page * pageSize, (page + 1) * pageSize);
    }
    return QWidget::eventFilter(watched, event);
}

void DiscussionTabTurnColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() == event->oldSize().width())
        return;
    for (qsizetype i = 0; i < m_views.size(); ++i)
        m_heights[i] = m_views.at(i)->heightForWidth(std::max(width(), 1));
    placeFrom(0);
}

// ---- DiscussionTabDot ---------------------------------------------------------

DiscussionTabDot::DiscussionTabDot(double diameter, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    const int side = int(std::ceil(diameter));
    setFixedSize(side, side);
}

void DiscussionTabDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
}

} // namespace scrivet::detail
