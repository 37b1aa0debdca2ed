/*
 * Lays out one draft as a row: symbol, kind, word count, a badge when there are versions, age and
 * a trash button. The constructor fills everything once from the values it is given, and nothing
 * here refreshes the labels later. The badge, the trash button and the context menu all lead to
 * the row's own openVersions, trash and trashAllVersions, so the owner hears of an action the same
 * way whichever control began it. The version count is kept because the menu, built on demand,
 * words its items from it.
 */
#include "design/DraftSubRow.h"

#include "design/DestructiveMenuItem.h"
#include "design/FocusRing.h"
#include "design/SymbolPainter.h"
#include "design/core/DateWording.h"
#include "design/core/DraftRowText.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "model/project/Draft.h"

#include <QAbstractButton>
#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace scrivet {

namespace {

QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(parent);
    // Set before the text, so that the label never reads its text as markup.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(font);
    QPalette colors = l->palette();
    // WindowText is the palette role a label draws its text in.
    colors.setColor(QPalette::WindowText, color);
    l->setPalette(colors);
    return l;
}

// A symbol at a size, painted centred in a fixed square.
class SymbolView final : public QWidget {
public:
    SymbolView(Symbol symbol, double size, QColor color, QWidget *parent)
        : QWidget(parent)
        , m_symbol(symbol)
        , m_size(size)
        , m_color(std::move(color))
    {
        // Rounded up, with a point to spare on each side: a symbol of 12 gets a square of 14.
        setFixedSize(static_cast<int>(std::ceil(size)) + 2, static_cast<int>(std::ceil(size)) + 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRectF box(QPointF(0, 0), QSizeF(m_size, m_size));
        // Moves the box by the distance between the two centres: in a 14-point square a 12-point
        // symbol shifts by 7 - 6 = 1 each way.
        paintSymbol(painter, m_symbol, box.translated(QRectF(rect()).center() - box.center()), m_color);
    }

private:
    Symbol m_symbol;
    double m_size;
    QColor m_color;
};

// The trash button: a chromeless 22 × 22 button holding the trash symbol.
class TrashButton final : public QAbstractButton {
public:
    explicit TrashButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(22, 22);
        // A widget without a cursor of its own takes its parent's, so the arrow is set here to
        // hold whatever surrounds the button.
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Centred in the 22-point button: 5.5 + 11 + 5.5.
        const QRectF box(5.5, 5.5, 11, 11);
        paintSymbol(painter, Symbol::trash, box, withOpacity(Palette::ink(), isDown() ? 0.6 : 0.4));
        paintFocusRing(painter, *this, QRectF(rect()), 4);
    }
};

// The versions badge: symbol and count in ochre inside a thin capsule.
class VersionsBadge final : public QAbstractButton {
public:
    VersionsBadge(const QString &text, QWidget *parent) : QAbstractButton(parent)
    {
        setText(text);
        setFont(TextStyles::draftVersions().font());
        // Keeps the layout from stretching or squeezing the capsule; its size comes from
        // sizeHint() alone.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setFocusPolicy(Qt::StrongFocus);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // The 16 and the 6 are the side and top margins of 8 and 3 that paintEvent() leaves round
        // the content, counted twice, so change them together. The last 1 makes up for rounding:
        // text 60.3 wide needs 90.3 in all, and 91.3 rounds to 91.
        return QSizeF(symbolSize + gap + metrics.horizontalAdvance(text()) + 16 + 1, metrics.height() + 6).toSize();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            painter.setOpacity(0.7);
        // Half of the 0.5-point outline falls outside its path, so the path is drawn in by 0.25 to
        // keep the line within the widget.
        const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        QPainterPath capsule;
        // A corner radius of half the height turns the ends into half circles.
        capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        painter.strokePath(capsule, QPen(withOpacity(Palette::ochre(), 0.35), 0.5));
        const QRectF content = QRectF(rect()).adjusted(8, 3, -8, -3);
        paintSymbol(painter, Symbol::clockArrowCirclepath,
                    QRectF(content.left(), content.center().y() - symbolSize / 2, symbolSize, symbolSize),
                    Palette::ochre());
        painter.setPen(Palette::ochre());
        painter.setFont(font());
        painter.drawText(content.adjusted(symbolSize + gap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
        paintFocusRing(painter, *this, QRectF(rect()), height() / 2.0);
    }

private:
    static constexpr double symbolSize = 10;
    static constexpr double gap = 4;
};

} // namespace

DraftSubRow::DraftSubRow(const Draft &draft, qint64 versionCount, const QDateTime &now, QWidget *parent)
    : QWidget(parent)
    , m_versionCount(versionCount)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 7, 20, 7);
    row->setSpacing(10);

    const auto kind = draft.draftKind();
    row->addWidget(new SymbolView(Symbol::docText, 12, withOpacity(Palette::ink(), 0.35), this), 0, Qt::AlignVCenter);
    // The qualified call reaches the function that gives a draft kind's wording, not the widget
    // helper of the same name above. A draft without a kind gets an empty label.
    auto *kindLabel = label(kind ? scrivet::label(*kind) : QString(), TextStyles::draftKind().font(),
                            withOpacity(Palette::ink(), 0.7), this);
    kindLabel->setObjectName(QStringLiteral("draftKind"));
    row->addWidget(kindLabel, 0, Qt::AlignVCenter);
    row->addWidget(label(QStringLiteral("\u00B7"), font(), withOpacity(Palette::ink(), 0.3), this), 0,
                   Qt::AlignVCenter);
    auto *words = label(DraftRowText::words(draft.body()), TextStyles::draftWordCount().font(),
                        withOpacity(Palette::ink(), 0.45), this);
    words->setObjectName(QStringLiteral("draftWordCount"));
    row->addWidget(words, 0, Qt::AlignVCenter);

    // The same test decides in createContextMenu() whether all versions can be trashed at once, so
    // the badge and that item appear together.
    if (DraftRowText::hasVersions(versionCount)) {
        auto *badge = new VersionsBadge(DraftRowText::versions(versionCount), this);
        badge->setObjectName(QStringLiteral("draftVersionsBadge"));
        badge->setToolTip(DraftRowText::versionsTooltip);
        badge->setAccessibleName(DraftRowText::versions(versionCount));
        connect(badge, &QAbstractButton::clicked, this, &DraftSubRow::openVersions);
        row->addWidget(badge, 0, Qt::AlignVCenter);
    }
    // Takes up the spare width, which pushes the age and the trash button to the far end.
    row->addStretch(1);

    // Measured against the moment passed in, so the wording stays as it is while the row lives.
    auto *age = label(abbreviatedRelativeDate(draft.createdAt(), now), TextStyles::draftAge().font(),
                      withOpacity(Palette::ink(), 0.4), this);
    age->setObjectName(QStringLiteral("draftAge"));
    row->addWidget(age, 0, Qt::AlignVCenter);

    auto *trashButton = new TrashButton(this);
    trashButton->setObjectName(QStringLiteral("draftTrashButton"));
    trashButton->setToolTip(DraftRowText::trashTooltip);
    trashButton->setAccessibleName(DraftRowText::trashAccessibleName);
    connect(trashButton, &QAbstractButton::clicked, this, &DraftSubRow::trash);
    row->addWidget(trashButton, 0, Qt::AlignVCenter);
}

// Builds a new menu on each call and returns it without showing it. It belongs to the given
// parent, and its actions are already connected to this row.
QMenu *DraftSubRow::createContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setFont(TextStyles::sans(13).font());
    // Highlighted text is set to the same ink as the rest, because the highlight is the selection
    // colour of this palette and not the platform's.
    QPalette colors = menu->palette();
    colors.setColor(QPalette::Window, Palette::surface());
    colors.setColor(QPalette::WindowText, Palette::ink());
    colors.setColor(QPalette::Text, Palette::ink());
    colors.setColor(QPalette::Highlight, Palette::selection());
    colors.setColor(QPalette::HighlightedText, Palette::ink());
    menu->setPalette(colors);

    // Offered whatever the version count, unlike the badge.
    menu->addAction(symbolIcon(Symbol::clockArrowCirclepath, Palette::ink()), DraftRowText::versionHistoryItem, this,
                    &DraftSubRow::openVersions);
    // Destructive items carry their symbols in the warning colour.
    connect(addDestructiveItem(menu, Symbol::trash, DraftRowText::trashItem(m_versionCount)), &QAction::triggered, this,
            &DraftSubRow::trash);
    if (DraftRowText::hasVersions(m_versionCount))
        connect(addDestructiveItem(menu, Symbol::trashFill, DraftRowText::trashAllItem(m_versionCount)),
                &QAction::triggered, this, &DraftSubRow::trashAllVersions);
    return menu;
}

void DraftSubRow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu(this);
    // popup() returns at once, so the menu must outlive this call and delete itself on closing.
    // Without this, each right click would leave another menu behind as a child of the row.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace scrivet
