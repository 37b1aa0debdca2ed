/*
 * Keeps a column of cards in step with the feedback group it is given. The constructor builds the
 * header and then goes through update(), the same path that later changes take: cards whose
 * records have left are removed, then the column is walked in the wanted order while cards are
 * moved or made. m_cards finds a card by its record's id and the layout holds the order, so a card
 * has to enter and leave both together. wire() turns a card's signals into changes to its record,
 * mostly through the view model.
 */
#include "composition/FeedbackGroupView.h"

#include "composition/CompositionLook_p.h"
#include "composition/FeedbackCard.h"
#include "composition/FeedbackCardParts_p.h"
#include "composition/core/CompositionMargin.h"
#include "composition/core/CritiqueTabText.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"

#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace scrivet {

using namespace detail;

namespace {

// The group's title upper-cased between two hairlines that share what the
// title leaves of the width.
class GroupTitleLine final : public QWidget {
public:
    explicit GroupTitleLine(QWidget *parent) : QWidget(parent)
    {
        setFont(roomLook::pontano(9.5, QFont::DemiBold, FontDesign::standard, 1.2));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Measured from font(), so the title's font has to be set before this.
        setFixedHeight(int(std::ceil(QFontMetricsF(font()).height())));
    }
    void setTitle(const QString &title)
    {
        if (title == m_title)
            return;
        m_title = title;
        setAccessibleName(title);
        update();
    }
    QString title() const { return m_title; }
    QSize sizeHint() const override
    {
        // The 40 covers the two gaps of 8 beside the title and leaves 12 for each hairline.
        return QSize(int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_title))) + 40, height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetricsF metrics(font());
        const double textWidth = std::min(double(width()), metrics.horizontalAdvance(m_title));
        // Each hairline gets half of what the title and its two gaps of 8 leave. At a width of 300
        // with a title of 100, side is 92: the lines run 0 to 92 and 208 to 300, and the title 100
        // to 200. A title that fills the width gives 0, and no hairlines are drawn.
        const double side = std::max(0.0, (width() - textWidth - 16) / 2);
        const double middle = height() / 2.0;
        const QPen hairline(roomLook::ink(0.15), 0.5);
        painter.setPen(hairline);
        if (side > 0) {
            painter.drawLine(QPointF(0, middle), QPointF(side, middle));
            painter.drawLine(QPointF(width() - side, middle), QPointF(width(), middle));
        }
        painter.setPen(roomLook::ink(0.55));
        painter.drawText(QRectF(side + 8, 0, textWidth, height()), Qt::AlignCenter,
                         metrics.elidedText(m_title, Qt::ElideRight, textWidth));
    }

private:
    QString m_title;
};

// Findings come first, then confirmations. update() relies on this when it tells from an index
// which of the two lists a record is in.
QList<QUuid> orderOf(const CompositionViewModel::FeedbackGroup &group)
{
    QList<QUuid> ids;
    ids.reserve(group.findings.size() + group.confirmations.size());
    for (const CritiqueFinding *finding : group.findings)
        ids.append(finding->id());
    for (const CritiqueConfirmation *confirmation : group.confirmations)
        ids.append(confirmation->id());
    return ids;
}

} // namespace

FeedbackGroupView::FeedbackGroupView(CompositionViewModel &viewModel, const CompositionViewModel::FeedbackGroup &group,
                                     const QSet<QUuid> &queued, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_id(group.id)
{
    setObjectName(QStringLiteral("feedbackGroup"));
    setProperty("groupID", group.id);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);

    auto *header = new QWidget(this);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 6, 0, 0);
    headerColumn->setSpacing(3);
    m_title = new GroupTitleLine(header);
    headerColumn->addWidget(m_title);
    m_subtitle = new MarginClampedText(QString(), roomLook::pontano(11, QFont::Normal, FontDesign::serif),
                                       roomLook::ink(0.45), 0, 2, header);
    m_subtitle->setObjectName(QStringLiteral("feedbackGroupSubtitle"));
    m_subtitle->setContentsMargins(2, 0, 0, 0);
    auto *subtitleRow = new QHBoxLayout;
    subtitleRow->setContentsMargins(2, 0, 0, 0);
    subtitleRow->addWidget(m_subtitle);
    headerColumn->addLayout(subtitleRow);
    m_column->addWidget(header);
    // Taken once the header is in and before any card is, so it is the layout index of the first
    // card. Anything later added above the cards must go in before this line.
    m_cardOffset = m_column->count();

    update(group, queued);
}

FeedbackGroupView::~FeedbackGroupView() = default;

// The card is a child of this view but is not yet in the layout or in m_cards; update() does both.
FeedbackCard *FeedbackGroupView::makeCard(CritiqueFinding &finding, bool isQueued)
{
    auto *card = new FeedbackCard(finding, isQueued, this);
    wire(card);
    return card;
}

FeedbackCard *FeedbackGroupView::makeCard(CritiqueConfirmation &confirmation, bool isQueued)
{
    auto *card = new FeedbackCard(confirmation, isQueued, this);
    wire(card);
    return card;
}

// A card stands for either a finding or a confirmation, and a null finding() means the latter. The
// lambdas hold plain pointers to the record, so it must live for as long as the card can still
// emit.
void FeedbackGroupView::wire(FeedbackCard *card)
{
    CompositionViewModel &model = m_viewModel;
    // The view model is each connection's context, so nothing reaches it once
    // it is gone (a note flushed as the room closes). A dismissed card leaves
    // the groups during its own click and is deleted later.
    if (CritiqueFinding *finding = card->finding()) {
        connect(card, &FeedbackCard::selected, &model, [&model, finding] {
            if (finding->paragraphAnchor())
                model.highlightParagraph(int(*finding->paragraphAnchor()), finding->quotedSubstring(), false);
        });
        connect(card, &FeedbackCard::addToDiscussion, &model,
                [&model, finding] { model.toggleFindingInDiscussion(*finding); });
        connect(card, &FeedbackCard::togglePin, &model, [&model, card, finding] {
            model.toggleFindingPin(*finding);
            // update() leaves a card alone when it is already in its place, so the card is told
            // here to show the new pin state.
            card->refresh();
        });
        connect(card, &FeedbackCard::dismiss, &model, [&model, card, finding] {
            // The waiting note is sent before the dismissal, which can take this card out of the
            // group.
            card->flushNote();
            CompositionMargin::dismissFinding(model, *finding);
        });
        // Unlike the others, this connection has the view as its context: it writes to the finding
        // without the view model and so does not depend on it. The committed note below goes
        // through the view model.
        connect(card, &FeedbackCard::noteEdited, this,
                [finding](const QString &text) { CompositionMargin::keepFindingNote(*finding, text); });
        connect(card, &FeedbackCard::noteCommitted, &model,
                [&model, finding](const QString &text) { model.setFindingNote(*finding, text); });
    } else {
        CritiqueConfirmation *confirmation = card->confirmation();
        connect(card, &FeedbackCard::selected, &model, [&model, confirmation] {
            if (confirmation->paragraphAnchor())
                model.highlightParagraph(int(*confirmation->paragraphAnchor()), confirmation->quotedSubstring(), false);
        });
        connect(card, &FeedbackCard::addToDiscussion, &model,
                [&model, confirmation] { model.toggleConfirmationInDiscussion(*confirmation); });
        connect(card, &FeedbackCard::togglePin, &model, [&model, card, confirmation] {
            model.toggleConfirmationPin(*confirmation);
            card->refresh();
        });
        connect(card, &FeedbackCard::dismiss, &model, [&model, card, confirmation] {
            card->flushNote();
            CompositionMargin::dismissConfirmation(model, *confirmation);
        });
        connect(card, &FeedbackCard::noteEdited, this,
                [confirmation](const QString &text) { CompositionMargin::keepConfirmationNote(*confirmation, text); });
        connect(card, &FeedbackCard::noteCommitted, &model,
                [&model, confirmation](const QString &text) { model.setConfirmationNote(*confirmation, text); });
    }
}

void FeedbackGroupView::removeCard(FeedbackCard *card)
{
    // Flushed while the card is still registered and connected, so that a waiting note reaches its
    // record.
    card->flushNote();
    m_cards.remove(card->recordID());
    m_column->removeWidget(card);
    // Deletion waits for the event loop, and until then a card outside the layout would stay
    // painted where it last was.
    card->hide();
    // Not deleted at once: the card may be in the middle of its own click.
    card->deleteLater();
}

void FeedbackGroupView::update(const CompositionViewModel::FeedbackGroup &group, const QSet<QUuid> &queued)
{
    static_cast<GroupTitleLine *>(m_title)->setTitle(CritiqueTabText::groupTitle(group.title));
    const QString subtitle = group.subtitle.value_or(QString());
    m_subtitle->setText(subtitle);
    // A hidden widget takes no room in the layout, so a group without a subtitle leaves no blank
    // line.
    m_subtitle->setVisible(!subtitle.isEmpty());

    const QList<QUuid> order = orderOf(group);
    const QSet<QUuid> wanted(order.cbegin(), order.cend());
    // values() is a copy, which matters because removeCard() takes entries out of m_cards during
    // the loop.
    for (FeedbackCard *card : m_cards.values()) {
        if (!wanted.contains(card->recordID()))
            removeCard(card);
    }

    const qsizetype findingCount = group.findings.size();
    // Before each step the slots ahead of `position` already hold the right cards. Going from A B
    // C to C A B, step 0 finds A and moves C to the front; A and B are then in place and are
    // skipped, so one card moves. This needs each id to occur once in the group.
    for (qsizetype i = 0; i < order.size(); ++i) {
        const int position = m_cardOffset + int(i);
        QLayoutItem *item = m_column->itemAt(position);
        auto *shown = item ? qobject_cast<FeedbackCard *>(item->widget()) : nullptr;
        if (shown && shown->recordID() == order.at(i))
            continue;
        FeedbackCard *card = m_cards.value(order.at(i));
        if (card) {
            // The card's old slot lies after `position`, since the earlier slots are settled, so
            // taking it out does not shift the place it goes to.
            m_column->removeWidget(card);
        } else {
            // Past the findings the index is shifted into the confirmations: with 3 findings, i =
            // 5 is confirmation 2. The queued state is passed only to cards made here; setQueued()
            // changes it on those already shown.
            card = i < findingCount ? makeCard(*group.findings.at(i), queued.contains(order.at(i)))
                                    : makeCard(*group.confirmations.at(i - findingCount), queued.contains(order.at(i)));
            m_cards.insert(card->recordID(), card);
        }
        m_column->insertWidget(position, card);
        // A child added to a parent that is already visible starts hidden until it is shown.
        card->show();
    }
}

void FeedbackGroupView::setQueued(const QSet<QUuid> &queued)
{
    for (FeedbackCard *card : std::as_const(m_cards))
        card->setQueued(queued.contains(card->recordID()));
}

QList<FeedbackCard *> FeedbackGroupView::cards() const
{
    QList<FeedbackCard *> list;
    // Read from the layout rather than from m_cards, because a hash has no useful order.
    for (int i = m_cardOffset; i < m_column->count(); ++i) {
        if (auto *card = qobject_cast<FeedbackCard *>(m_column->itemAt(i)->widget()))
            list.append(card);
    }
    return list;
}

void FeedbackGroupView::flushNotes()
{
    for (FeedbackCard *card : std::as_const(m_cards))
        card->flushNote();
}

} // namespace scrivet
