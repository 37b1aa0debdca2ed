/*
 * Supplies the critique screen's shared look: text styles, labels, dividers, glyphs, cards,
 * buttons and markers, together with helpers that act on widget trees already built. The painted
 * widgets hold plain fields and draw themselves afresh from them in paintEvent. A zero-height
 * named widget from slot can later be found by fillSlot and exchanged for real content.
 * scrollToRow leaves a RowAim object on the scroll area, which listens to layout events and
 * scrolls again until its time runs out, the writer scrolls or another call replaces it.
 */
#include "critique/CritiqueParts.h"

#include "design/FocusRing.h"
#include "design/MenuPlacement.h"
#include "design/SymbolPainter.h"
#include "design/Transitions.h"
#include "design/core/Palette.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace scrivet {

namespace CritiqueParts {

// The tracking only travels in the style here; label and ElidedLabel turn it into absolute letter
// spacing on the font.
TextStyle sans(double size, QFont::Weight weight, FontDesign fallback, double tracking)
{
    return {QStringLiteral("Pontano Sans"), size, weight, fallback, tracking};
}

TextStyle glyphic(double size)
{
    return {QStringLiteral("Faculty Glyphic"), size, QFont::Normal, FontDesign::serif};
}

QLabel *label(const QString &text, const TextStyle &style, const QColor &color, bool wraps)
{
    auto *l = new QLabel(text);
    // Plain text keeps Qt from reading markup into a string that happens to hold tags.
    l->setTextFormat(Qt::PlainText);
    QFont font = style.font();
    if (style.tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, style.tracking);
    l->setFont(font);
    // The palette is changed as a copy and set back, so roles other than the text colour stay as
    // they were.
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, color);
    l->setPalette(palette);
    l->setWordWrap(wraps);
    if (wraps) {
        // Maximum makes the size hint the greatest height the label asks for, so spare height in a
        // column goes to other items first.
        l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        // Extra height a layout hands a wrapping label stays below its text.
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    return l;
}

QString categoryLabel(FindingCategory category)
{
    switch (category) {
    case FindingCategory::structural: return QStringLiteral("Structural");
    case FindingCategory::argumentative: return QStringLiteral("Argumentative");
    case FindingCategory::tonal: return QStringLiteral("Tonal");
    case FindingCategory::audience: return QStringLiteral("Audience");
    }
    // The switch has no default, which lets a compiler warn when a category is added. A value
    // outside the enum ends up here and reads as structural.
    return QStringLiteral("Structural");
}

QColor categoryColor(FindingCategory category)
{
    switch (category) {
    case FindingCategory::structural: return Palette::structural();
    case FindingCategory::argumentative: return Palette::argumentative();
    case FindingCategory::tonal: return Palette::tonal();
    case FindingCategory::audience: return Palette::audience();
    }
    // The same fallback as categoryLabel, so name and colour still agree for a value outside the
    // enum.
    return Palette::structural();
}

void paintOnPaper(QScrollArea *scroll)
{
    QPalette palette = scroll->viewport()->palette();
    palette.setColor(QPalette::Window, Palette::paper());
    scroll->viewport()->setPalette(palette);
    scroll->viewport()->setAutoFillBackground(true);
    // QScrollArea::setWidget turns on the page's own background fill, which would cover the
    // viewport's paper colour. That is why the widget has to be set before this runs.
    if (QWidget *page = scroll->widget())
        page->setAutoFillBackground(false);
}

QWidget *slot(const QString &name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    // The object name is the key fillSlot searches by, so it should be unique below the parent
    // that is searched.
    w->setObjectName(name);
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    w->setFixedHeight(0);
    return w;
}

void sizeProseColumn(QWidget *prose)
{
    prose->setMinimumWidth(560);
    prose->setMaximumWidth(720);
    // Only the horizontal policy is replaced; the widget keeps whatever vertical policy it came
    // with.
    QSizePolicy policy = prose->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    prose->setSizePolicy(policy);
}

QWidget *proseColumnGap()
{
    auto *gap = new QWidget;
    // Sharing sizeProseColumn with the real column keeps the blank one under the same width
    // limits, so rows with and without prose line up.
    sizeProseColumn(gap);
    gap->setFixedHeight(0);
    return gap;
}

QWidget *washRule()
{
    auto *line = new QWidget;
    line->setFixedHeight(1);
    // A plain QWidget paints no background of its own without this, and the rule would be
    // invisible.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Palette::wash());
    line->setPalette(palette);
    return line;
}

// The row's geometry is in its parent's coordinates, so the painter must be working on that
// parent. A row at x 40, 600 wide and 100 high, with an inset of 10, gets a band from x 32 to 648
// that is 90 high. A tint of 0.5 gives it an opacity of 0.06.
void paintCanvasPage(QPainter &painter, const QRect &page, const QWidget *tintedRow, double tint, int bandBottomInset)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(page), 4, 4);
    painter.fillPath(card, Palette::card());
    if (tintedRow && tint > 0) {
        QPainterPath band;
        band.addRoundedRect(QRectF(tintedRow->geometry()).adjusted(-8, 0, 8, -bandBottomInset), 4, 4);
        painter.fillPath(band, withOpacity(Palette::ochre(), 0.12 * tint));
    }
}

namespace {

// Marks the running aim among the scroll area's children, so that scrollToRow can find and end it.
const QString rowAimName = QStringLiteral("critique-row-aim");

// Aims a scroll area's view at a row whenever the row, or a widget it lies
// in, is shown, moved, resized or laid out, and whenever the scroll range
// changes: the last aim is at the row's settled place. Aims come one at a
// time, after the events that brought them.
class RowAim final : public QObject {
public:
    // The scroll area is the parent, so an aim never outlives the view it scrolls.
    RowAim(QScrollArea *scroll, std::function<QWidget *()> row, RowPlace place, std::chrono::milliseconds follow)
        : QObject(scroll)
        , m_scroll(scroll)
        , m_row(std::move(row))
        , m_place(place)
    {
        setObjectName(rowAimName);
        // A zero-interval single shot fires once the pending events are handled, and starting it
        // again while it waits only restarts it. A burst of moves and resizes therefore leads to
        // one aim.
        m_aim.setSingleShot(true);
        m_aim.setInterval(0);
        connect(&m_aim, &QTimer::timeout, this, &RowAim::aim);
        QScrollBar *bar = scroll->verticalScrollBar();
        connect(bar, &QScrollBar::rangeChanged, &m_aim, qOverload<>(&QTimer::start));
        // The writer's own scrolling (wheel, keys, the bar) takes over.
        connect(bar, &QAbstractSlider::actionTriggered, this, &QObject::deleteLater);
        // The follow time counts from construction and isn't prolonged by later aims.
        QTimer::singleShot(follow, this, &QObject::deleteLater);
        // The first aim runs at once rather than through the timer; it also installs the event
        // filters that bring the later ones.
        aim();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter sees an event before the widget has handled it, so the position can't be read
        // here yet; starting the timer puts the aim off until afterwards. Returning false lets the
        // widget handle the event as usual.
        switch (event->type()) {
        case QEvent::Move:
            // The content moves as the view scrolls.
            if (watched != m_scroll->widget())
                m_aim.start();
            break;
        case QEvent::Show:
        case QEvent::Resize:
        case QEvent::LayoutRequest: m_aim.start(); break;
        default: break;
        }
        return false;
    }

private:
    void aim()
    {
        QWidget *content = m_scroll->widget();
        // The row is asked for anew at each aim, since the content may have been rebuilt in
        // between. With no row there is nothing to scroll to, and the next watched event or range
        // change tries again.
        QWidget *row = m_row();
        if (!content || !row || !content->isAncestorOf(row))
            return;
        // Watches the row and each widget above it up to and including the content. Installing the
        // same filter again doesn't add it twice, so repeating this at each aim is harmless and
        // picks up a rebuilt row.
        for (QWidget *lies = row; lies != content->parentWidget(); lies = lies->parentWidget())
            lies->installEventFilter(this);
        // A row not shown yet has no place; its showing brings the next aim.
        if (!row->isVisible())
            return;
        // Must come before the measurements below, which would otherwise read the place and the
        // scroll range from before the layout.
        layOutNow(row);
        // Measured against the content rather than the viewport, so the result doesn't depend on
        // how far the view is scrolled at the moment.
        const int top = row->mapTo(content, QPoint(0, 0)).y();
        const int view = m_scroll->viewport()->height();
        QScrollBar *bar = m_scroll->verticalScrollBar();
        // A row taller than the view would lose its beginning if centred, so it is aligned by its
        // top.
        const bool fromTop = m_place == RowPlace::top || row->height() > view;
        // With a view 600 high, a row at 1000 and 100 high is centred at 1000 + 50 - 300 = 750. A
        // row at 100 gives -150, which the clamp turns into 0. Near the end of the content the
        // bar's maximum wins, and the row sits lower than asked.
        const int target = std::clamp(fromTop ? top : top + row->height() / 2 - view / 2, 0, bar->maximum());
        // There already, or on its way.
        if (target == bar->value() || (target == m_aimedAt && m_easing.isValid() && m_easing.elapsed() < scrollMs))
            return;
        // Remembered so that events arriving during the ease don't restart it for the same target.
        // A target that has changed does start a new one from the current position.
        m_aimedAt = target;
        m_easing.start();
        transitions::scroll(bar, target, scrollMs);
    }

    // Lays out what waits to be laid out between the row and the view, the
    // innermost first, and sizes the content to the view, so the row's place
    // and the scroll range are the settled ones in this turn rather than the
    // next.
    void layOutNow(QWidget *row)
    {
        // Goes from the row outwards because an outer layout takes its sizes from the inner ones.
        // The viewport is where it stops, so the row must lie inside the content, which aim has
        // checked.
        for (QWidget *lies = row; lies != m_scroll->viewport(); lies = lies->parentWidget()) {
            if (QLayout *layout = lies->layout())
                layout->activate();
        }
        // QScrollArea answers a layout request by resizing its content and updating its scroll
        // bars. sendEvent delivers it before returning, where a posted event would come too late
        // for the measurements.
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(m_scroll, &request);
    }

    // Serves both as the length of the ease and as the time during which a repeated aim at the
    // same target is ignored.
    static constexpr int scrollMs = 300;
    QScrollArea *m_scroll;
    std::function<QWidget *()> m_row;
    RowPlace m_place;
    QTimer m_aim;
    // Targets are clamped to 0 or more, so -1 matches none before the first scroll.
    int m_aimedAt = -1;
    QElapsedTimer m_easing;
};

} // namespace

// The row function is called again for as long as the aim lives, so whatever it captures must stay
// valid until then.
void scrollToRow(QScrollArea *scroll, std::function<QWidget *()> row, RowPlace place, std::chrono::milliseconds follow)
{
    // Deleted at once rather than later, so two aims never pull the same bar in different
    // directions. Looking only at direct children spares an aim that belongs to a scroll area
    // nested in the content.
    delete scroll->findChild<QObject *>(rowAimName, Qt::FindDirectChildrenOnly);
    new RowAim(scroll, std::move(row), place, follow);
}

bool fillSlot(QWidget *parent, const QString &name, QWidget *widget)
{
    QWidget *found = parent->findChild<QWidget *>(name);
    // On a false return nothing has been changed, and the widget still belongs to the caller.
    if (!found || !found->parentWidget() || !found->parentWidget()->layout())
        return false;
    QLayout *layout = found->parentWidget()->layout();
    // A layout's indexOf covers only its own items, so nested layouts are searched one by one
    // until the one that directly holds the slot turns up.
    std::function<QLayout *(QLayout *)> owner = [&](QLayout *in) -> QLayout * {
        if (in->indexOf(found) >= 0)
            return in;
        for (int i = 0; i < in->count(); ++i) {
            if (QLayout *child = in->itemAt(i)->layout()) {
                if (QLayout *hit = owner(child))
                    return hit;
            }
        }
        return nullptr;
    };
    QLayout *holder = owner(layout);
    if (!holder)
        return false;
    // replaceWidget hands over the slot's old layout item, which is the caller's to delete.
    // Deleting the item doesn't delete the slot widget itself, hence the lines that follow.
    delete holder->replaceWidget(found, widget);
    // Deletion waits for the event loop, so the slot is hidden now to keep it from showing outside
    // any layout.
    found->hide();
    found->deleteLater();
    return true;
}

namespace {

class GlyphMark final : public QWidget {
public:
    GlyphMark(std::variant<Symbol, Glyph> image, double size, const QColor &color) : m_image(image), m_color(color)
    {
        // The extra pixel makes up for the half pixel paintEvent trims from each side. A size of
        // 14 gives a 15 pixel square and a 14 pixel drawing box.
        setFixedSize(int(std::ceil(size)) + 1, int(std::ceil(size)) + 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(contentsRect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The variant holds either a Symbol or a Glyph, so when this test fails the std::get in
        // the other branch can't throw.
        if (const Symbol *symbol = std::get_if<Symbol>(&m_image))
            paintSymbol(painter, *symbol, box, m_color);
        else
            paintGlyph(painter, std::get<Glyph>(m_image), box, m_color);
    }

private:
    std::variant<Symbol, Glyph> m_image;
    QColor m_color;
};

} // namespace

namespace {

// A label that keeps to one line and cuts its text at the given end.
class ElidedLabel final : public QLabel {
public:
    // The whole text is kept apart from the shown one, because QLabel's own text is overwritten
    // with the cut version at each resize.
    ElidedLabel(const QString &text, const TextStyle &style, const QColor &color, Qt::TextElideMode mode)
        : m_full(text)
        , m_mode(mode)
    {
        setTextFormat(Qt::PlainText);
        QFont font = style.font();
        if (style.tracking != 0)
            font.setLetterSpacing(QFont::AbsoluteSpacing, style.tracking);
        setFont(font);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, color);
        setPalette(palette);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Without an explicit minimum, QLabel would ask for the width of its text and the layout
        // could not squeeze it far enough to need a cut.
        setMinimumWidth(20);
        setText(text);
        setToolTip(text);
    }
    QString fullText() const { return m_full; }
    QSize sizeHint() const override
    {
        // Measures the whole text, not the shown one. Otherwise a label that had been cut once
        // would ask only for its shortened width and not grow back when room returns.
        return {QFontMetrics(font()).horizontalAdvance(m_full) + 2, QLabel::sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from the whole text each time, so widening the label brings words back.
        setText(QFontMetrics(font()).elidedText(m_full, m_mode, width()));
    }

private:
    QString m_full;
    Qt::TextElideMode m_mode;
};

} // namespace

QLabel *elidedLabel(const QString &text, const TextStyle &style, const QColor &color, Qt::TextElideMode mode)
{
    // Callers get a plain QLabel whose text() may be the cut version; the tooltip keeps the whole
    // text.
    return new ElidedLabel(text, style, color, mode);
}

QWidget *glyphMark(std::variant<Symbol, Glyph> image, double size, const QColor &color)
{
    return new GlyphMark(image, size, color);
}

void paintGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color)
{
    // Paired with the restore at the end, so the caller's pen, brush and render hints come back
    // unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Glyph shapes are given as fractions of the box's shorter side, so they scale without
    // distortion. The stroke is a tenth of that side but at least 1: a side of 14 gives 1.4, and a
    // side of 8 gives 1 rather than 0.8.
    const double s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    const double line = std::max(1.0, s / 10);
    QPen pen(color, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (glyph) {
    case Glyph::person: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(c.x(), box.top() + s * 0.28), s * 0.22, s * 0.22);
        QPainterPath body;
        // The ellipse reaches below the box, to 1.26 of the side, but only its upper half is used.
        // The arc starts at the leftmost point and sweeps clockwise over the top to the rightmost,
        // at 0.91 of the side.
        const QRectF shoulders(c.x() - s * 0.42, box.top() + s * 0.56, s * 0.84, s * 0.7);
        body.moveTo(shoulders.left(), box.top() + s);
        body.arcTo(shoulders, 180, -180);
        body.closeSubpath();
        painter.drawPath(body);
        break;
    }
    case Glyph::sliders: {
        painter.setPen(pen);
        // Heights and knob positions are paired by index, so both arrays need as many entries as
        // the loop has turns.
        const double ys[] = {0.22, 0.5, 0.78};
        const double knobs[] = {0.65, 0.3, 0.55};
        for (int i = 0; i < 3; ++i) {
            const double y = box.top() + s * ys[i];
            painter.drawLine(QPointF(box.left() + s * 0.05, y), QPointF(box.left() + s * 0.95, y));
            painter.setBrush(color);
            painter.drawEllipse(QPointF(box.left() + s * knobs[i], y), s * 0.1, s * 0.1);
        }
        break;
    }
    case Glyph::eye: {
        painter.setPen(pen);
        QPainterPath eye;
        eye.moveTo(box.left() + s * 0.05, c.y());
        // A quadratic curve reaches only half way to its control point, so the lids peak at 0.275
        // of the side above and below the centre.
        eye.quadTo(c.x(), c.y() - s * 0.55, box.left() + s * 0.95, c.y());
        eye.quadTo(c.x(), c.y() + s * 0.55, box.left() + s * 0.05, c.y());
        painter.drawPath(eye);
        // Set after the outline is drawn, so this fill goes to the pupil and not to the whole eye.
        painter.setBrush(color);
        painter.drawEllipse(c, s * 0.14, s * 0.14);
        break;
    }
    case Glyph::scissors: {
        painter.setPen(pen);
        painter.drawEllipse(QPointF(box.left() + s * 0.22, box.top() + s * 0.78), s * 0.14, s * 0.14);
        painter.drawEllipse(QPointF(box.left() + s * 0.78, box.top() + s * 0.78), s * 0.14, s * 0.14);
        // The blades mirror each other and cross at the middle of the width, about 0.43 of the
        // side down; each ends on the side opposite its ring.
        painter.drawLine(QPointF(box.left() + s * 0.3, box.top() + s * 0.66),
                         QPointF(box.left() + s * 0.8, box.top() + s * 0.08));
        painter.drawLine(QPointF(box.left() + s * 0.7, box.top() + s * 0.66),
                         QPointF(box.left() + s * 0.2, box.top() + s * 0.08));
        break;
    }
    case Glyph::viewfinder: {
        painter.setPen(pen);
        const double k = s * 0.25;
        const QRectF r = QRectF(box.topLeft(), QSizeF(s, s)).adjusted(line, line, -line, -line);
        painter.drawPolyline(QPolygonF{QPointF(r.left(), r.top() + k), r.topLeft(), QPointF(r.left() + k, r.top())});
        painter.drawPolyline(QPolygonF{QPointF(r.right() - k, r.top()), r.topRight(), QPointF(r.right(), r.top() + k)});
        painter.drawPolyline(
            QPolygonF{QPointF(r.left(), r.bottom() - k), r.bottomLeft(), QPointF(r.left() + k, r.bottom())});
        painter.drawPolyline(
            QPolygonF{QPointF(r.right() - k, r.bottom()), r.bottomRight(), QPointF(r.right(), r.bottom() - k)});
        painter.drawLine(QPointF(r.left() + s * 0.25, c.y() - s * 0.1), QPointF(r.right() - s * 0.25, c.y() - s * 0.1));
        painter.drawLine(QPointF(r.left() + s * 0.25, c.y() + s * 0.12),
                         QPointF(r.right() - s * 0.35, c.y() + s * 0.12));
        break;
    }
    }
    painter.restore();
}

} // namespace CritiqueParts

CardFrame::CardFrame(const QColor &fill, double radius, QWidget *parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_radius(radius)
{
}

// A width of 0 means no outline, which is also the state before the first call.
void CardFrame::setOutline(const QColor &color, double width)
{
    m_outline = color;
    m_outlineWidth = width;
    update();
}

void CardFrame::setLeadingBar(const QColor &color, double width)
{
    m_bar = color;
    m_barWidth = width;
    update();
}

void CardFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path, so half its width would fall outside the widget and be
    // clipped. For a width of 2 the path moves in by 1, and the stroke covers 0 to 2.
    const double inset = m_outlineWidth / 2;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
    // An invalid QColor still reports full alpha, so the alpha test alone would not leave out an
    // unset fill.
    if (m_fill.isValid() && m_fill.alpha() > 0)
        painter.fillPath(path, m_fill);
    // Painted over the fill and under the outline, at the full height of the widget whatever the
    // outline's inset.
    if (m_barWidth > 0) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(0, 0, m_barWidth, height()), m_barWidth / 2, m_barWidth / 2);
        painter.fillPath(bar, m_bar);
    }
    if (m_outlineWidth > 0) {
        painter.setPen(QPen(m_outline, m_outlineWidth));
        painter.drawPath(path);
    }
}

CritiqueButton::CritiqueButton(const QString &text, const TextStyle &style, const QColor &textColor, const QColor &fill,
                               const QMarginsF &padding, QWidget *parent)
    : QAbstractButton(parent)
    , m_text(textColor)
    , m_fill(fill)
    // The focus ring runs inside the edge: the text keeps clear of it.
    , m_padding(std::max(padding.left(), 4.0), std::max(padding.top(), 2.0), std::max(padding.right(), 4.0),
                std::max(padding.bottom(), 2.0))
{
    // The label is kept in QAbstractButton's own text, which sizeHint and paintEvent read back.
    setText(text);
    setFont(style.font());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
}

void CritiqueButton::setMenu(QMenu *menu)
{
    // Connected only for the first menu. The click handler reads m_menu when it runs, so a later
    // menu takes over without a second connection that would open it twice.
    if (!m_menu)
        connect(this, &QAbstractButton::clicked, this, [this] { popUpMenu(m_menu, this, 2); });
    m_menu = menu;
    // The menu must not be null. Passing its window flags along keeps it a popup; setParent
    // without them would turn it into an ordinary child widget inside the button.
    menu->setParent(this, menu->windowFlags());
}

QSize CritiqueButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    double width = metrics.horizontalAdvance(text()) + m_padding.left() + m_padding.right();
    // Room for a trailing symbol is its size plus a gap of 7. Text 60 wide with 16 of padding on
    // each side asks for 92, or 109 with a symbol of 10.
    if (m_symbol != Symbol::none)
        width += 7 + m_symbolSize;
    return QSizeF(width, metrics.height() + m_padding.top() + m_padding.bottom()).toSize();
}

void CritiqueButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    if (m_fill.isValid()) {
        QColor fill = m_fill;
        // The pressed state shows only through a darker fill, so a button without a fill looks the
        // same while held down.
        if (isDown())
            fill = fill.darker(112);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(path, fill);
    }
    const QRectF inner = QRectF(rect()).marginsRemoved(m_padding);
    painter.setPen(m_text);
    painter.setFont(font());
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text());
    if (m_symbol != Symbol::none) {
        // The symbol is placed from the right edge and the text from the left, so the gap between
        // them grows when the button is wider than its hint.
        const QRectF box(inner.right() - m_symbolSize, inner.center().y() - m_symbolSize / 2, m_symbolSize,
                         m_symbolSize);
        paintSymbol(painter, m_symbol, box, m_text);
    }
    // Drawn last so that neither the fill nor the text covers the ring.
    paintFocusRing(painter, *this, QRectF(rect()), 4);
}

NumberMarker::NumberMarker(qint64 number, QWidget *parent) : QWidget(parent), m_number(number)
{
    setFixedSize(16, 16);
    setAccessibleName(QStringLiteral("Finding %1").arg(number));
}

void NumberMarker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts a pen of width 1 wholly inside the 16 pixel square, where the edge
    // of the disc would otherwise be clipped.
    const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(Palette::card());
    painter.setPen(QPen(withOpacity(Palette::ochre(), 0.55), 1));
    painter.drawEllipse(disc);
    // Text is drawn with the pen, so the ring's paler colour has to be replaced first.
    painter.setPen(Palette::ochreDeep());
    painter.setFont(CritiqueParts::sans(9, QFont::DemiBold).font());
    painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
}

LeadingBarFrame::LeadingBarFrame(const QColor &bar, QWidget *parent) : QWidget(parent), m_bar(bar)
{
}

void LeadingBarFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A corner radius of half the width gives the bar round ends.
    path.addRoundedRect(QRectF(0, 0, 2, height()), 1, 1);
    painter.fillPath(path, m_bar);
}

} // namespace scrivet
