/*
 * Shows the queued discussion items as cards under a header that folds them away, with a bar of
 * joint actions while items are ticked. Clicks go to the view model or to CompositionMargin, and
 * the tray redraws itself from the view model's change signal, so the view model holds the queue,
 * the selection and the fold. Cards are kept by item id and reused, and an edit to an item's
 * record refreshes its card through the model context's signal. Cards have to be synced before the
 * selection, since ticks are set on existing cards. The list's height is worked out again after
 * changes to cards, words or width.
 */
#include "composition/DiscussionQueueTray.h"

#include "composition/CompositionLook_p.h"
#include "composition/FeedbackCardParts_p.h"
#include "composition/MarginSidebarLook_p.h"
#include "composition/QueueTrayParts_p.h"
#include "composition/core/CompositionMargin.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/QueueTrayText.h"
#include "design/CheckBox.h"
#include "design/FocusRing.h"
#include "design/FocusRingOverlay.h"
#include "design/HoverButton.h"
#include "design/SymbolPainter.h"
#include "design/core/Motion.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "store/ChangeSet.h"
#include "store/Context.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// Shared by the header, the list, the selection bar and the painted divider, so that their edges
// line up.
constexpr int sideInset = 12;
// A list taller than this scrolls; a shorter one takes just the height it needs.
constexpr int listMaximumHeight = 260;
constexpr int foldMilliseconds = 180;

// A kind other than confirmation or passage, an unknown one included, falls through to brown.
QColor kindColor(const DiscussionQueueItem &item)
{
    const QString kind = item.sourceKindRaw();
    if (kind == QStringLiteral("confirmation"))
        return roomLook::green();
    if (kind == QStringLiteral("passage"))
        return roomLook::ink(0.5);
    return roomLook::brown();
}

// Without a text the label is emptied and hidden, so it takes no room in its line. An equal text
// is not set again.
void setLabelText(QLabel *label, const std::optional<QString> &text)
{
    if (label->text() != text.value_or(QString()))
        label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

} // namespace

namespace detail {

// The tray's header: the fold chevron, "Discussion queue" and the count of
// queued items, the whole row one button.
class QueueTrayHeader final : public HoverButton {
public:
    explicit QueueTrayHeader(QWidget *parent) : HoverButton(parent)
    {
        setObjectName(QStringLiteral("queueTrayHeader"));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QueueTrayText::title);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Repaints only on a real change. m_count starts at -1, which no queue size equals, so the
    // first call gets through even for an empty queue and sets the tooltip and description.
    void showCount(qsizetype count, bool collapsed)
    {
        if (count == m_count && collapsed == m_collapsed)
            return;
        m_count = count;
        m_collapsed = collapsed;
        setToolTip(QueueTrayText::headerToolTip(collapsed));
        setAccessibleDescription(QString::number(count));
        update();
    }
    qsizetype count() const { return m_count; }

    QSize sizeHint() const override { return {240, 32}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse())
            painter.fillRect(rect(), roomLook::ink(0.025));
        const double middle = height() / 2.0;
        // x is the running left edge: the chevron covers 12 to 21, the title starts at 29, and the
        // badge follows 8 after the title's measured width.
        double x = sideInset;
        paintSymbol(painter, m_collapsed ? Symbol::chevronRight : Symbol::chevronDown, QRectF(x, middle - 4.5, 9, 9),
                    roomLook::ink(0.55));
        x += 9 + 8;
        const QFont title = roomLook::pontano(10, QFont::DemiBold, FontDesign::standard, 0.8);
        const QFontMetricsF titleMetrics(title);
        painter.setFont(title);
        painter.setPen(roomLook::ink(0.6));
        // Text drawn at a point stands on its baseline, so the baseline is moved down to centre
        // the line. With an ascent of 10 and a descent of 3 it lies 3.5 below the middle, and the
        // text reaches 6.5 both ways.
        painter.drawText(QPointF(x, middle + (titleMetrics.ascent() - titleMetrics.descent()) / 2),
                         QueueTrayText::title);
        x += titleMetrics.horizontalAdvance(QueueTrayText::title) + 8;
        const QFont badge = roomLook::pontano(10, QFont::Medium);
        const QFontMetricsF badgeMetrics(badge);
        const QString number = QString::number(m_count);
        // The lower bound keeps a single digit from making the badge narrower than it is high. At
        // a text height of 14 the badge is at least 18 wide and 16 high, so its rounded ends stay
        // half circles.
        const double badgeWidth = std::max(badgeMetrics.horizontalAdvance(number) + 12, badgeMetrics.height() + 4);
        const QRectF capsule(x, middle - (badgeMetrics.height() + 2) / 2, badgeWidth, badgeMetrics.height() + 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(roomLook::ochre(0.12));
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.setFont(badge);
        painter.setPen(roomLook::ochre());
        painter.drawText(capsule, Qt::AlignCenter, number);
        // Painted last so that the hover tint and the badge cannot cover it.
        paintFocusRing(painter, *this, QRectF(rect()), 0);
    }

private:
    qsizetype m_count = -1;
    bool m_collapsed = false;
};

// One queued item: its tick, label line, summary and note, and its Remove
// and Discuss actions.
class QueueTrayCard final : public QWidget {
public:
    // The card stores the item's id, not a pointer to it, and looks the item up again at each
    // click. It starts without words: showItem, setSelected and setCanDiscuss fill it in.
    QueueTrayCard(CompositionViewModel &viewModel, const QUuid &id, QWidget *parent)
        : QWidget(parent)
        , m_viewModel(viewModel)
        , m_id(id)
    {
        setObjectName(QStringLiteral("queueTrayCard"));
        setProperty("itemID", id);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(10, 9, 10, 8);
        column->setSpacing(6);

        auto *main = new QHBoxLayout;
        main->setSpacing(8);
        m_check = new CheckBox(QString(), this);
        m_check->setObjectName(QStringLiteral("queueItemCheckBox"));
        // The box is reached with Tab, but a mouse click does not move the keyboard focus to it.
        m_check->setFocusPolicy(Qt::TabFocus);
        main->addWidget(m_check, 0, Qt::AlignTop);
        auto *content = new QVBoxLayout;
        content->setSpacing(4);
        auto *labelLine = new QHBoxLayout;
        labelLine->setSpacing(6);
        const QFont labelFont = roomLook::pontano(9, QFont::DemiBold, FontDesign::standard, 0.8);
        m_category = roomLook::label(QString(), labelFont, roomLook::brown());
        m_category->setObjectName(QStringLiteral("queueItemCategory"));
        m_paragraph = roomLook::label(QString(), roomLook::pontano(9, QFont::DemiBold, FontDesign::standard, 0.5),
                                      roomLook::ink(0.4));
        m_paragraph->setObjectName(QStringLiteral("queueItemParagraph"));
        labelLine->addWidget(m_category);
        labelLine->addWidget(m_paragraph);
        labelLine->addStretch(1);
        auto *labelHolder = new QWidget(this);
        // The two labels were made without a parent; installing their layout here makes them
        // children of the holder.
        labelHolder->setLayout(labelLine);
        labelLine->setContentsMargins(0, 0, 0, 0);
        // Keeps the line one text row high even when one or both labels are hidden, so the summary
        // does not shift.
        labelHolder->setFixedHeight(QFontMetrics(labelFont).height());
        content->addWidget(labelHolder);
        m_summary = new MarginClampedText(QString(), roomLook::pontano(12.5, QFont::Normal, FontDesign::serif),
                                          roomLook::ink(0.9), 2, 3, this);
        m_summary->setObjectName(QStringLiteral("queueItemSummary"));
        content->addWidget(m_summary);
        m_note = new MarginClampedText(QString(),
                                       roomLook::italic(roomLook::pontano(11.5, QFont::Normal, FontDesign::serif)),
                                       roomLook::ink(0.55), 2, 2, this);
        m_note->setObjectName(QStringLiteral("queueItemNote"));
        content->addWidget(m_note);
        main->addLayout(content, 1);
        column->addLayout(main);

        auto *actions = new QHBoxLayout;
        actions->setSpacing(8);
        actions->addStretch(1);
        m_remove = new QueueTrayButton(QStringLiteral("Remove"), roomLook::pontano(10), roomLook::ink(0.45), this);
        m_remove->setObjectName(QStringLiteral("queueItemRemoveButton"));
        m_remove->setToolTip(QueueTrayText::removeToolTip);
        m_discuss = new QueueTrayButton(QStringLiteral("Discuss"), roomLook::pontano(10.5, QFont::Medium),
                                        roomLook::green(), this);
        m_discuss->setObjectName(QStringLiteral("queueItemDiscussButton"));
        m_discuss->setToolTip(QueueTrayText::discussToolTip);
        m_discuss->setFace(roomLook::green(0.08), roomLook::green(0.4), 3, QMarginsF(9, 3, 9, 3));
        actions->addWidget(m_remove);
        actions->addWidget(m_discuss);
        column->addLayout(actions);

        // A checkable button flips itself before it sends clicked, so the box may disagree with
        // the selection at this point. If the item has already left the queue nothing is toggled,
        // and the box is put back to what the view model holds.
        QObject::connect(m_check, &QAbstractButton::clicked, this, [this] {
            if (DiscussionQueueItem *item = this->item())
                m_viewModel.toggleQueueSelection(*item);
            // The box shows the selection, whatever the click did to it.
            setSelected(m_viewModel.selectedQueueItemIDs().contains(m_id));
        });
        QObject::connect(m_remove, &QAbstractButton::clicked, this, [this] {
            if (DiscussionQueueItem *item = this->item())
                m_viewModel.removeQueueItem(*item);
        });
        QObject::connect(m_discuss, &QAbstractButton::clicked, this, [this] {
            if (DiscussionQueueItem *item = this->item())
                CompositionMargin::discussQueueItem(m_viewModel, *item);
        });
    }

    // Searches the live queue each time and gives null once the item has left it, so each caller
    // checks before acting.
    DiscussionQueueItem *item() const
    {
        for (DiscussionQueueItem *item : m_viewModel.discussionQueue()) {
            if (item->id() == m_id)
                return item;
        }
        return nullptr;
    }

    // Writes every part that depends on the item's words or kind, so it can be called again after
    // an edit. The tick and the Discuss button are left alone, as they depend on other state.
    void showItem(const DiscussionQueueItem &item)
    {
        setLabelText(m_category, QueueTrayText::categoryLabel(item));
        // The palette is copied, changed in one role and set back, which leaves the label's other
        // colours as they were.
        QPalette palette = m_category->palette();
        palette.setColor(QPalette::WindowText, kindColor(item));
        m_category->setPalette(palette);
        setLabelText(m_paragraph, QueueTrayText::paragraphLabel(item));
        m_summary->setText(item.displaySummary());
        const std::optional<QString> note = QueueTrayText::noteLine(item);
        m_note->setText(note.value_or(QString()));
        m_note->setVisible(note.has_value());
        m_check->setAccessibleName(item.displaySummary());
    }

    // The box and its tooltip are set before the early return, because a click can flip the box
    // while m_selected still holds the old value. Only the border depends on m_selected, so only a
    // change of it repaints. setChecked does not send clicked, so this cannot set off another
    // toggle.
    void setSelected(bool selected)
    {
        m_check->setChecked(selected);
        m_check->setToolTip(QueueTrayText::checkboxToolTip(selected));
        if (selected == m_selected)
            return;
        m_selected = selected;
        update();
    }

    // Only Discuss is switched off; an item can still be ticked or removed meanwhile.
    void setCanDiscuss(bool can) { m_discuss->setEnabled(can); }

    // The card's Tab stops, in the order they stand on it.
    QList<QWidget *> tabStops() const { return {m_check, m_remove, m_discuss}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The inset is half the 0.5 pen width, so the whole border falls inside the widget and is
        // not cut off at its edges.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 5, 5);
        painter.fillPath(shape, roomLook::lightPaper());
        painter.strokePath(shape, QPen(m_selected ? roomLook::green(0.35) : roomLook::ink(0.08), 0.5));
    }

private:
    CompositionViewModel &m_viewModel;
    QUuid m_id;
    bool m_selected = false;
    CheckBox *m_check;
    QLabel *m_category;
    QLabel *m_paragraph;
    MarginClampedText *m_summary;
    MarginClampedText *m_note;
    QueueTrayButton *m_remove;
    QueueTrayButton *m_discuss;
};

} // namespace detail

namespace {

// The bar under the cards while items are ticked, on light paper.
class SelectionBar final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(roomLook::lightPaper(), 0.6));
    }
};

} // namespace

// m_list is made without a parent because the scroll area takes ownership of it in setWidget. The
// rest hangs under the tray or its body and goes with them.
DiscussionQueueTray::DiscussionQueueTray(CompositionViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_header(new QueueTrayHeader(this))
    , m_body(new QWidget(this))
    , m_scroll(new QScrollArea(m_body))
    , m_list(new QWidget)
    , m_listLayout(new QVBoxLayout(m_list))
    , m_selectionBar(new SelectionBar(m_body))
{
    setObjectName(QStringLiteral("discussionQueueTray"));
    setAccessibleName(QueueTrayText::title);
    auto *column = new QVBoxLayout(this);
    // The one-pixel margins at top and bottom leave room for the rules that paintEvent draws
    // there, which child widgets would otherwise cover.
    column->setContentsMargins(0, 1, 0, 1);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_body);

    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // This row only reserves the pixel. The line in it is drawn by the tray's paintEvent, inset at
    // both sides.
    auto *divider = new QWidget(m_body);
    divider->setFixedHeight(1);
    divider->setObjectName(QStringLiteral("queueTrayDivider"));
    body->addWidget(divider);

    m_listLayout->setContentsMargins(sideInset, 8, sideInset, 10);
    m_listLayout->setSpacing(10);
    m_scroll->setObjectName(QStringLiteral("queueTrayList"));
    m_scroll->setWidget(m_list);
    // The tray's tint shows through the list (setWidget made it opaque).
    m_list->setAutoFillBackground(false);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    new FocusRingOverlay(m_scroll, 0);
    body->addWidget(m_scroll);

    auto *bar = new QHBoxLayout(m_selectionBar);
    bar->setContentsMargins(sideInset, 7, sideInset, 7);
    bar->setSpacing(10);
    m_selectionBar->setObjectName(QStringLiteral("queueSelectionBar"));
    m_selectionCount = roomLook::label(QString(), roomLook::pontano(11), roomLook::ink(0.6));
    m_selectionCount->setObjectName(QStringLiteral("queueSelectionCount"));
    bar->addWidget(m_selectionCount);
    bar->addStretch(1);
    // Made without a parent; adding it to the bar's layout makes it a child of the selection bar.
    auto *clear = new QueueTrayButton(QStringLiteral("Clear"), roomLook::pontano(10.5), roomLook::ink(0.5));
    clear->setObjectName(QStringLiteral("queueClearButton"));
    bar->addWidget(clear);
    m_discussTogether = new QueueTrayButton(QStringLiteral("Discuss together"), roomLook::pontano(11, QFont::Medium),
                                            roomLook::paper());
    m_discussTogether->setObjectName(QStringLiteral("queueDiscussTogetherButton"));
    m_discussTogether->setToolTip(QueueTrayText::discussTogetherToolTip);
    m_discussTogether->setFace(roomLook::green(), QColor(), 4, QMarginsF(11, 4, 11, 4));
    bar->addWidget(m_discussTogether);
    body->addWidget(m_selectionBar);

    // The click only changes the view model. The fold itself follows when the view model reports
    // queueTrayCollapsed, so a change from elsewhere folds the tray in the same way.
    connect(m_header, &QAbstractButton::clicked, this,
            [this] { m_viewModel.setQueueTrayCollapsed(!m_viewModel.queueTrayCollapsed()); });
    connect(clear, &QAbstractButton::clicked, this, [this] { CompositionMargin::clearQueueSelection(m_viewModel); });
    connect(m_discussTogether, &QAbstractButton::clicked, this,
            [this] { CompositionMargin::discussSelectedQueueItems(m_viewModel); });
    connect(&m_viewModel, &CompositionViewModel::changed, this,
            [this](CompositionViewModel::Field field) { onChanged(int(field)); });
    // An item's words edited elsewhere show on its card as they are.
    connect(&m_viewModel.modelContext(), &store::Context::objectsChanged, this,
            [this](const store::ChangeSet &changes) {
                // The list is measured once after all changes, and only if some card was
                // rewritten, since new words can change a card's height.
                bool shown = false;
                for (const store::Change &change : changes.changes()) {
                    if (change.entity != &DiscussionQueueItem::staticEntity())
                        continue;
                    QueueTrayCard *card = m_cards.value(change.id);
                    // Both must exist: a changed item may have no card here, or may have left the
                    // queue before its card was dropped.
                    if (DiscussionQueueItem *item = card ? itemFor(change.id) : nullptr) {
                        card->showItem(*item);
                        shown = true;
                    }
                }
                if (shown)
                    fitList();
            });

    // The signals only report later changes, so the present state is read once here. Cards come
    // first because the other steps work on them, and the fold is set without animation.
    syncCards();
    syncSelection();
    syncStreaming();
    syncCollapsed(false);
}

DiscussionQueueTray::~DiscussionQueueTray() = default;

// Takes the field as an int and casts it back. After a queue change the selection is synced too,
// because new cards start unticked. Fields not named here do not concern the tray.
void DiscussionQueueTray::onChanged(int changed)
{
    using Field = CompositionViewModel::Field;
    switch (Field(changed)) {
    case Field::discussionQueue:
        syncCards();
        syncSelection();
        break;
    case Field::selectedQueueItemIDs: syncSelection(); break;
    case Field::conversationStreaming: syncStreaming(); break;
    case Field::queueTrayCollapsed: syncCollapsed(true); break;
    default: break;
    }
}

// Null when the item is not in the queue, even if its record still exists.
DiscussionQueueItem *DiscussionQueueTray::itemFor(const QUuid &id) const
{
    for (DiscussionQueueItem *item : m_viewModel.discussionQueue()) {
        if (item->id() == id)
            return item;
    }
    return nullptr;
}

// Null when no card stands for the id.
QWidget *DiscussionQueueTray::cardFor(const QUuid &itemID) const
{
    return m_cards.value(itemID);
}

QList<QUuid> DiscussionQueueTray::shownItemIDs() const
{
    return m_order;
}

QAbstractButton *DiscussionQueueTray::header() const
{
    return m_header;
}

// Brings the cards in line with the queue in three steps: drop, create or rewrite, then reorder.
// Going from A, B, C to A, C, D drops B, which leaves C already at place 1, so only D is inserted,
// at 2. Cards that stay keep their widget and with it their keyboard focus.
void DiscussionQueueTray::syncCards()
{
    const QList<DiscussionQueueItem *> &queue = m_viewModel.discussionQueue();
    QList<QUuid> order;
    order.reserve(queue.size());
    for (const DiscussionQueueItem *item : queue)
        order.append(item->id());

    // Cards of items that left go; new items get a card; the rest stay.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (!order.contains(it.key())) {
            m_listLayout->removeWidget(it.value());
            // deleteLater keeps the card until control is back in the event loop, so it is hidden
            // at once. The delay also matters if the removal began with the card's own Remove
            // button, whose click would still be running.
            it.value()->hide();
            it.value()->deleteLater();
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    const bool canDiscuss = QueueTrayText::canDiscuss(m_viewModel);
    for (const DiscussionQueueItem *item : queue) {
        // A reference into the hash: an id seen for the first time gets a null entry, which is
        // filled in just below.
        QueueTrayCard *&card = m_cards[item->id()];
        if (!card) {
            card = new QueueTrayCard(m_viewModel, item->id(), m_list);
            // Set here because syncStreaming runs only when the streaming field changes, and a
            // card made between two such changes would miss the current state.
            card->setCanDiscuss(canDiscuss);
        }
        card->showItem(*item);
    }
    if (order != m_order) {
        for (qsizetype i = 0; i < order.size(); ++i) {
            QueueTrayCard *card = m_cards.value(order.at(i));
            // A new card is not in the layout yet, so indexOf gives -1 and it is inserted as well.
            // Going from the front, places below i are already right.
            if (m_listLayout->indexOf(card) != i) {
                m_listLayout->removeWidget(card);
                m_listLayout->insertWidget(int(i), card);
            }
            // A widget made under a parent that is already on screen starts hidden, and a layout
            // leaves hidden widgets out of its height. The card must be shown before fitList
            // measures.
            card->setVisible(true);
        }
        m_order = order;
    }
    orderTabStops();
    m_header->showCount(queue.size(), m_viewModel.queueTrayCollapsed());
    // Kept in a field because event() needs it again when the tray gets a new parent.
    m_shown = !queue.isEmpty();
    showAsPart(this, m_shown);
    fitList();
}

void DiscussionQueueTray::orderTabStops()
{
    // A card made after the room stands last in the window's focus chain;
    // the cards' stops go after the list's, in the order the cards show.
    QWidget *previous = m_scroll;
    // Relies on every id in m_order having a card, as the lookup is not checked for null.
    // syncCards sees to this by updating m_order before it calls here.
    for (const QUuid &id : std::as_const(m_order)) {
        for (QWidget *stop : m_cards.value(id)->tabStops()) {
            // setTabOrder puts the second widget right after the first, so each stop becomes the
            // anchor for the next: the list, then card one's box, Remove and Discuss, then card
            // two's box.
            QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
}

// Every card is told its state, ticked or not, so a cleared selection unticks them all. The bar
// shows only while at least one id is selected.
void DiscussionQueueTray::syncSelection()
{
    const QSet<QUuid> &selected = m_viewModel.selectedQueueItemIDs();
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        it.value()->setSelected(selected.contains(it.key()));
    const QString count = QueueTrayText::selectionCount(selected.size());
    if (m_selectionCount->text() != count)
        m_selectionCount->setText(count);
    m_selectionBar->setVisible(!selected.isEmpty());
}

// The cards' Discuss buttons and the joint button follow the same test, so they switch on and off
// together.
void DiscussionQueueTray::syncStreaming()
{
    const bool canDiscuss = QueueTrayText::canDiscuss(m_viewModel);
    for (QueueTrayCard *card : std::as_const(m_cards))
        card->setCanDiscuss(canDiscuss);
    m_discussTogether->setEnabled(canDiscuss);
}

// Shows the view model's fold state, sliding only when asked to, when motion is not reduced and
// when the tray is on screen. Otherwise the body jumps straight to its final state.
void DiscussionQueueTray::syncCollapsed(bool animated)
{
    const bool collapsed = m_viewModel.queueTrayCollapsed();
    m_header->showCount(m_viewModel.discussionQueue().size(), collapsed);
    // A second click can come during a fold. An animation stopped before its end does not send
    // finished, so the old one cannot apply its outdated state over the new one.
    if (m_fold) {
        m_fold->stop();
        delete m_fold;
        m_fold = nullptr;
    }
    if (!animated || reduceMotion() || !isVisible()) {
        // Lifts any height limit that an interrupted fold left on the body.
        m_body->setMaximumHeight(QWIDGETSIZE_MAX);
        m_body->setVisible(!collapsed);
        return;
    }
    const int open = m_body->sizeHint().height();
    // Shown for both directions: an opening body has to be visible while it grows, and a closing
    // one until it has shrunk.
    m_body->setVisible(true);
    m_fold = new QPropertyAnimation(m_body, "maximumHeight", this);
    m_fold->setDuration(foldMilliseconds);
    m_fold->setEasingCurve(QEasingCurve::InOutQuad);
    // With an open height of 300, closing runs from 300 to 0 and opening from 0 to 300.
    m_fold->setStartValue(collapsed ? open : 0);
    m_fold->setEndValue(collapsed ? 0 : open);
    // Once the slide ends the limit is lifted, so an open body can grow with later cards, and a
    // closed one is really hidden, which also takes its buttons out of the Tab order.
    connect(m_fold, &QPropertyAnimation::finished, this, [this, collapsed] {
        m_body->setMaximumHeight(QWIDGETSIZE_MAX);
        m_body->setVisible(!collapsed);
    });
    m_fold->start();
}

// Gives the scroll area the height of its cards up to the maximum: content of 180 gets 180,
// content of 400 gets 260 and scrolls. Where the layout's height depends on its width, it is asked
// for the height at the tray's width.
void DiscussionQueueTray::fitList()
{
    // The list is as wide as the tray (the viewport's width lags behind a
    // resize of the tray).
    const int width = std::max(1, this->width());
    const int content =
        m_listLayout->hasHeightForWidth() ? m_listLayout->heightForWidth(width) : m_listLayout->sizeHint().height();
    m_scroll->setFixedHeight(std::min(content, listMaximumHeight));
}

// Setting a new parent hides a widget in Qt, so the tray's wanted visibility is applied again
// after the base class has handled the change.
bool DiscussionQueueTray::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange)
        showAsPart(this, m_shown);
    return handled;
}

// A new width can wrap the cards' text differently and so change the list's height. The height set
// here does not alter the width, so the resize it causes arrives at the same result and settles.
void DiscussionQueueTray::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitList();
}

void DiscussionQueueTray::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), withOpacity(roomLook::paper(), 0.5));
    painter.fillRect(QRect(0, 0, width(), 1), roomLook::lightRule());
    painter.fillRect(QRect(0, height() - 1, width(), 1), roomLook::lightRule());
    // The divider moves with the body's top edge and is left out while the body is hidden, when
    // only the header and the outer rules show.
    if (m_body->isVisible()) {
        const int y = m_body->y();
        painter.fillRect(QRect(sideInset, y, width() - 2 * sideInset, 1), roomLook::lightRule());
    }
}

} // namespace scrivet
