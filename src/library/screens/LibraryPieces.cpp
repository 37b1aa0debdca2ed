/*
 * Draws the Library's pieces: the row a piece has in the list, and the large card for one piece
 * with its quote, tags, status and buttons. Wording comes from LibraryWording and quotes from
 * FragmentQuote. A row is filled when it is made, except for its excerpt, which waits for the
 * first paint; the card is built empty and HeroCard::show fills it, as often as needed. The quote
 * and the tag strip each paint into a transparent picture of their own, so that their fade acts on
 * their own pixels and not on what lies behind them.
 */
#include "library/screens/LibraryPieces.h"

#include "design/Transitions.h"
#include "design/core/Palette.h"
#include "library/core/LibraryWording.h"
#include "model/project/Project.h"
#include "model/project/Tag.h"
#include "store/Context.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace scrivet {

using namespace shelf;

// The wording is read once, here, so a badge doesn't follow later changes to the project.
// HeroCard::show makes a new one each time instead.
FinalBadge::FinalBadge(const Project &project, QWidget *parent)
    : QWidget(parent)
    , m_text(LibraryWording::finalBadgeLabel(project))
{
    setObjectName(QStringLiteral("finalBadge"));
    setToolTip(LibraryWording::finalBadgeHelp(project));
    setAccessibleName(m_text);
    setFont(sans(9, QFont::DemiBold, 1.2).font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Leaves 8 at each side of the text and 2 above and below: a text 40 wide and 11 high gives 56 by
// 15. The fixed size policy makes this the badge's real size in a layout.
QSize FinalBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text) + 16, metrics.height() + 4};
}

void FinalBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(capsule, withOpacity(Palette::accentDeep(), 0.13));
    painter.setPen(Palette::accentDeep());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

// ---------------------------------------------------------------------------

AtriumPieceRow::AtriumPieceRow(Project &project, const QDateTime &now, bool isActive, QWidget *parent)
    : PointerArea(parent)
    , m_context(*project.context())
    , m_projectID(project.id())
    , m_active(isActive)
    , m_highlight(isActive ? 1 : 0)
{
    // The row keeps the piece's id and its context, not the project, so later calls have to look
    // the piece up again. The context is dereferenced on the way in, so the project must have one.
    // m_highlight starts at its end value: a row made active shows its marker at once, without a
    // fade.
    setObjectName(QStringLiteral("pieceRow"));
    setAccessibleName(LibraryWording::displayTitle(project.title()));
    auto *lines = new QVBoxLayout(this);
    // The marker's 2 and the 12 between it and the text.
    lines->setContentsMargins(16 + 2 + 12, 12, 16, 12);
    lines->setSpacing(4);
    lines->addWidget(label(LibraryWording::displayTitle(project.title()), glyphic(18), Palette::ink(), true));
    auto *meta = new QHBoxLayout;
    meta->setSpacing(8);
    m_meta =
        label(LibraryWording::pieceMetaLine(project, now, true), sans(10, QFont::DemiBold, 0.8), Palette::inkMuted());
    m_meta->setObjectName(QStringLiteral("pieceMeta"));
    meta->addWidget(m_meta, 0, Qt::AlignBaseline);
    if (project.isFinal())
        meta->addWidget(new FinalBadge(project), 0, Qt::AlignVCenter);
    meta->addStretch(1);
    lines->addLayout(meta);
    m_excerpt = new ElidedLabel(sans(13, QFont::Normal, 0, true), Palette::inkSecondary(), true);
    m_excerpt->setObjectName(QStringLiteral("pieceExcerpt"));
    m_excerpt->setContentsMargins(0, 2, 0, 0);
    // A hidden widget takes no room in the layout, so the row stays short until loadExcerpt finds
    // something to show.
    m_excerpt->hide();
    lines->addWidget(m_excerpt);
}

// Renews only the meta line, with the same wording options as the constructor. If the piece is
// gone, the old words stay.
void AtriumPieceRow::rewordAge(const QDateTime &now)
{
    if (const Project *project = m_context.object<Project>(m_projectID))
        m_meta->setText(LibraryWording::pieceMetaLine(*project, now, true));
}

void AtriumPieceRow::setActive(bool active)
{
    // Asking again for the state the row already has must not start another fade.
    if (active == m_active)
        return;
    m_active = active;
    // The marker and the wash fade in and out together over 0.22 s.
    transitions::ease(this, "rowHighlight", m_highlight, active ? 1 : 0, 220, QEasingCurve::InOutQuad,
                      [this](double value) {
                          // paintEvent reads this value for both the wash and the marker, so they
                          // can't drift apart.
                          m_highlight = value;
                          update();
                      });
}

// isHidden tells whether the excerpt itself was hidden, whatever its parents do, so the text is
// also given while the whole row is off screen. Before loadExcerpt has run the result is empty.
QString AtriumPieceRow::excerptText() const
{
    return m_excerpt->isHidden() ? QString() : m_excerpt->fullText();
}

void AtriumPieceRow::loadExcerpt()
{
    // Looked up by id: the piece may have gone since the row was made.
    const Project *project = m_context.object<Project>(m_projectID);
    // A piece that is gone and a piece without a quote end the same way: empty text and a hidden
    // label.
    const std::optional<FragmentQuote> quote = project ? FragmentQuote::forProject(*project) : std::nullopt;
    m_excerpt->setFullText(quote ? quote->text : QString());
    m_excerpt->setVisible(quote.has_value());
}

void AtriumPieceRow::paintEvent(QPaintEvent *event)
{
    // The excerpt is made once the row first comes into view.
    if (!m_loaded) {
        // Set before the call is queued, so a second paint that comes before the timer fires
        // doesn't queue it again.
        m_loaded = true;
        // Showing the excerpt changes the row's layout, which shouldn't happen in the middle of a
        // paint, so it waits for the event loop. With the row as the timer's context, the call is
        // dropped if the row is destroyed first.
        QTimer::singleShot(0, this, &AtriumPieceRow::loadExcerpt);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_highlight > 0) {
        QPainterPath wash;
        wash.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(wash, withOpacity(Palette::panel(), 0.7 * m_highlight));
        QPainterPath marker;
        // The bar stands 16 from the top and ends 16 above the bottom: in a row 80 high it runs
        // from 16 to 64. Its left edge is the 16 that the layout's left margin begins with.
        const QRectF bar(16, 12 + 4, 2, height() - 24 - 8);
        marker.addRoundedRect(bar, 1, 1);
        painter.fillPath(marker, withOpacity(Palette::accent(), 0.85 * m_highlight));
    }
    PointerArea::paintEvent(event);
}

// ---------------------------------------------------------------------------

namespace {

constexpr double quoteMaxHeight = 145;
constexpr double quoteLineSpacing = 6;
// The rule's width of 2 and the 20 between it and the text.
constexpr double quoteIndent = 2 + 20;

// Shared by measuring and painting, which must use the same font to break the lines alike.
QFont quoteFont()
{
    return sans(16.5, QFont::Normal, 0, true).font();
}

} // namespace

QuoteBlock::QuoteBlock(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("heroQuote"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag the layout wouldn't ask heightForWidth, and the block's height wouldn't
    // follow the wrapping.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void QuoteBlock::setText(const QString &text)
{
    m_text = text;
    // No real width equals -1, so the next heightForWidth measures the new text even at an
    // unchanged width.
    m_measuredWidth = -1;
    setAccessibleName(text);
    updateGeometry();
    update();
}

// Lines past the block's greatest height are never laid out: the height is
// then only known to be over it.
double QuoteBlock::textHeight(double width) const
{
    QTextLayout layout(m_text, quoteFont());
    layout.beginLayout();
    double y = 0;
    int lines = 0;
    while (y <= quoteMaxHeight) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The floor of 10 keeps the line width positive when the block is narrower than its
        // indent.
        line.setLineWidth(std::max(width - quoteIndent, 10.0));
        y += line.height() + (lines++ > 0 ? quoteLineSpacing : 0);
    }
    layout.endLayout();
    return y;
}

// Remembers the height for the last width only, as layouts tend to ask for the same one
// repeatedly. Rounding up keeps the last line from losing a fraction of a pixel.
int QuoteBlock::heightForWidth(int width) const
{
    if (width != m_measuredWidth) {
        m_measuredHeight = static_cast<int>(std::ceil(std::min(textHeight(width), quoteMaxHeight)));
        m_measuredWidth = width;
    }
    return m_measuredHeight;
}

QSize QuoteBlock::sizeHint() const
{
    // A block that has not been laid out yet may be very narrow, which would give a far too tall
    // hint, so at least 400 is assumed.
    return {400, heightForWidth(std::max(width(), 400))};
}

void QuoteBlock::paintEvent(QPaintEvent *)
{
    // The picture is sized in device pixels but drawn in widget coordinates: at a ratio of 2, a
    // block of 400 by 100 gets 800 by 200 pixels and stays sharp.
    QImage picture(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        QTextLayout layout(m_text, quoteFont());
        layout.beginLayout();
        double y = 0;
        int lines = 0;
        // Has to keep to the same width, gaps and stopping rule as textHeight. Otherwise the lines
        // drawn here wouldn't fit the height the layout gave, and y would no longer tell whether
        // the text was cut.
        while (y <= quoteMaxHeight) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(std::max(width() - quoteIndent, 10.0));
            if (lines++ > 0)
                y += quoteLineSpacing;
            line.setPosition(QPointF(quoteIndent, y));
            y += line.height();
        }
        layout.endLayout();
        painter.setPen(Palette::ink());
        layout.draw(&painter, QPointF(0, 0));
        // The rule is as tall as the text, but no taller than the block can be.
        painter.fillRect(QRectF(0, 0, 2, std::min(y, quoteMaxHeight)), Palette::hairline());
        // Opaque to three quarters of the frame, then fading out.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, Qt::black);
        fade.setColorAt(0.75, Qt::black);
        // Only a text that ran past the greatest height fades out; at 145 high the fade starts
        // near 109. A text that fits has black at both ends and stays fully opaque.
        fade.setColorAt(1, y > quoteMaxHeight ? Qt::transparent : Qt::black);
        painter.fillRect(rect(), fade);
    }
    QPainter(this).drawImage(0, 0, picture);
}

TagStrip::TagStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("heroTags"));
    // Set on the widget so that fontMetrics measures with the font paintEvent draws with.
    setFont(sans(11.5).font());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

namespace {

constexpr double tagGap = 14;
// Lets the last name be scrolled clear of the fade at the right edge. In a strip 300 wide that
// fade covers the last 18.
constexpr double roomAfterLastTag = 24;

} // namespace

void TagStrip::setNames(const QStringList &names)
{
    m_names = names;
    // New names start from the left; an offset kept from the old ones could lie past their end.
    m_offset = 0;
    setAccessibleName(names.join(QStringLiteral(", ")));
    update();
}

double TagStrip::contentWidth() const
{
    // Without this an empty list would count minus one gap and come to 10. Names 30, 40 and 50
    // wide give 120, plus two gaps of 14 and the 24 at the end: 172.
    if (m_names.isEmpty())
        return 0;
    double width = tagGap * double(m_names.size() - 1) + roomAfterLastTag;
    for (const QString &name : m_names)
        width += fontMetrics().horizontalAdvance(name);
    return width;
}

// A content width of 172 can scroll by 22 in a strip 150 wide, and not at all in one of 200.
int TagStrip::maximumScroll() const
{
    return std::max(0, static_cast<int>(std::ceil(contentWidth())) - width());
}

void TagStrip::scrollTo(int offset)
{
    offset = std::clamp(offset, 0, maximumScroll());
    if (offset == m_offset)
        return;
    m_offset = offset;
    update();
}

void TagStrip::wheelEvent(QWheelEvent *event)
{
    // Sideways movement scrolls the names; an upright wheel scrolls them only
    // with Shift held, so the page still scrolls under the pointer.
    QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 2 : event->pixelDelta();
    // A movement that already has a sideways part is left as it is, even with Shift held.
    if (event->modifiers() & Qt::ShiftModifier && delta.x() == 0)
        delta = QPoint(delta.y(), 0);
    if (delta.x() == 0 || maximumScroll() == 0) {
        // An ignored wheel event goes on to the parent, which lets the page scroll.
        event->ignore();
        return;
    }
    // A positive delta moves the names to the right, which means a smaller offset. The event is
    // accepted even when the strip is already at its end, so a sideways gesture doesn't pass to
    // the page there.
    scrollTo(m_offset - delta.x());
    event->accept();
}

void TagStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A wider strip has less to scroll, so the offset is clamped again: with names 172 wide, an
    // offset of 22 at width 150 becomes 12 at width 160.
    scrollTo(m_offset);
}

QSize TagStrip::sizeHint() const
{
    return {200, fontMetrics().height()};
}

void TagStrip::paintEvent(QPaintEvent *)
{
    QImage picture(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setFont(font());
        painter.setPen(Palette::inkMuted());
        // Scrolled-off names start at a negative x and are cut by the picture's edge. The steps
        // must match contentWidth, or the last name couldn't be reached.
        double x = -m_offset;
        for (const QString &name : m_names) {
            const double advance = fontMetrics().horizontalAdvance(name);
            painter.drawText(QRectF(x, 0, advance + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, name);
            x += advance + tagGap;
        }
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient fade(0, 0, width(), 0);
        fade.setColorAt(0, Qt::black);
        fade.setColorAt(0.94, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        painter.fillRect(rect(), fade);
    }
    QPainter(this).drawImage(0, 0, picture);
}

// ---------------------------------------------------------------------------

namespace {

// A widget instead of plain layout spacing, so that a gap can be hidden along with its neighbour.
// It has no parent until it is added to a layout.
QWidget *space(int height)
{
    auto *gap = new QWidget;
    gap->setFixedHeight(height);
    return gap;
}

} // namespace

HeroCard::HeroCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("heroCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(36, 30, 36, 28);
    column->setSpacing(0);

    auto *eyebrow = new QHBoxLayout;
    eyebrow->setSpacing(8);
    eyebrow->addWidget(new StarMark(withOpacity(Palette::accent(), 0.55), 9));
    m_eyebrow = label(QString(), sans(10, QFont::DemiBold, 1.8), Palette::accent());
    m_eyebrow->setObjectName(QStringLiteral("heroEyebrow"));
    eyebrow->addWidget(m_eyebrow);
    eyebrow->addStretch(1);
    column->addLayout(eyebrow);
    column->addWidget(space(16));

    m_title = label(QString(), glyphic(34), Palette::ink(), true);
    m_title->setObjectName(QStringLiteral("heroTitle"));
    column->addWidget(m_title);
    column->addWidget(space(8));

    auto *meta = new QHBoxLayout;
    meta->setSpacing(10);
    m_meta = label(QString(), sans(10.5, QFont::DemiBold, 0.84), Palette::inkMuted());
    m_meta->setObjectName(QStringLiteral("heroMeta"));
    meta->addWidget(m_meta, 0, Qt::AlignBaseline);
    // Holds the badge's place in the line, so show() can replace the badge without touching the
    // rest of the layout.
    m_badgeSlot = new QWidget;
    auto *badgeLayout = new QHBoxLayout(m_badgeSlot);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    meta->addWidget(m_badgeSlot, 0, Qt::AlignVCenter);
    meta->addStretch(1);
    column->addLayout(meta);
    column->addWidget(space(22));

    m_quote = new QuoteBlock;
    column->addWidget(m_quote);
    // Stands in for the quote when there is none; show() makes exactly one of the two visible.
    m_quoteSpace = space(60);
    column->addWidget(m_quoteSpace);
    column->addWidget(space(20));

    m_tags = new TagStrip;
    column->addWidget(m_tags);
    m_tagsGap = space(10);
    column->addWidget(m_tagsGap);

    m_status = label(QString(), sans(13, QFont::Normal, 0, true), Palette::inkSecondary(), true, true);
    m_status->setObjectName(QStringLiteral("heroStatus"));
    column->addWidget(m_status);
    m_statusGap = space(24);
    column->addWidget(m_statusGap);
    // Takes the place of the status line and its gap when the piece has no status, to keep the
    // buttons off what is above.
    m_noStatusSpace = space(14);
    column->addWidget(m_noStatusSpace);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    auto *continueButton = new ShelfButton(QStringLiteral("Continue"),
                                           {.style = sans(12, QFont::Medium),
                                            .text = Palette::paper(),
                                            .fill = Palette::accent(),
                                            .radius = 8,
                                            .padding = {16, 9, 16, 9},
                                            .trailing = Symbol::arrowRight,
                                            .symbolSize = 10,
                                            .symbolGap = 6});
    continueButton->setObjectName(QStringLiteral("heroContinue"));
    // The card only passes its clicks on as signals; what they lead to is decided by whoever
    // connects to them.
    connect(continueButton, &QAbstractButton::clicked, this, &HeroCard::continueClicked);
    auto *versionsButton = new ShelfButton(QStringLiteral("Versions"),
                                           {.style = sans(12, QFont::Medium),
                                            .text = Palette::inkSecondary(),
                                            .outline = Palette::hairline(),
                                            .radius = 8,
                                            .padding = {16, 9, 16, 9}});
    versionsButton->setObjectName(QStringLiteral("heroVersions"));
    connect(versionsButton, &QAbstractButton::clicked, this, &HeroCard::versionsClicked);
    actions->addWidget(continueButton);
    actions->addWidget(versionsButton);
    actions->addStretch(1);
    column->addLayout(actions);
}

// May be called again for the same piece: title, meta line, badge, tags and status are then
// renewed, while the quote is kept as long as the id stays the same.
void HeroCard::show(Project &project, bool isPreviewing, const QDateTime &now)
{
    m_eyebrow->setText(isPreviewing ? QStringLiteral("READING") : QStringLiteral("PICKING UP WHERE YOU LEFT OFF"));
    m_title->setText(LibraryWording::displayTitle(project.title()));
    m_meta->setText(LibraryWording::pieceMetaLine(project, now, false));
    // takeAt hands over the layout item but doesn't delete its widget, so both are deleted here.
    // Skipping this would add one more badge with each call.
    while (QLayoutItem *item = m_badgeSlot->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_badgeSlot->setVisible(project.isFinal());
    if (project.isFinal())
        m_badgeSlot->layout()->addWidget(new FinalBadge(project));
    // Making and measuring the quote is left out when the card already shows this piece.
    if (project.id() != m_projectID) {
        m_projectID = project.id();
        const std::optional<FragmentQuote> quote = FragmentQuote::forProject(project);
        m_quote->setText(quote ? quote->text : QString());
        m_quote->setVisible(quote.has_value());
        m_quoteSpace->setVisible(!quote.has_value());
    }
    QStringList names;
    for (const Tag *tag : project.tags())
        names.append(tag->name());
    m_tags->setNames(names);
    m_tags->setVisible(!names.isEmpty());
    // The gap goes with the strip, so a piece without tags leaves no double space above its
    // status.
    m_tagsGap->setVisible(!names.isEmpty());
    const std::optional<QString> status = LibraryWording::pieceStatusLine(project);
    m_status->setText(status.value_or(QString()));
    m_status->setVisible(status.has_value());
    m_statusGap->setVisible(status.has_value());
    m_noStatusSpace->setVisible(!status.has_value());
}

void HeroCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(card, Palette::surface());
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.drawPath(card);
}

} // namespace scrivet
