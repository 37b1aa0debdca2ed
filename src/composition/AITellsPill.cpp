/*
 * Shows a result from the view model as a pill and, on a click, as a list in a popover. On each
 * aiTells change refresh reads the result again, updates or hides the pill and refills a list that
 * still exists; a filter click reaches the same fillList through setFilter. m_popover and m_list
 * are guarded pointers that turn null once their objects are destroyed, so they tell whether there
 * is a popover to close or a list to fill.
 */
#include "composition/AITellsPill.h"

#include "composition/CompositionLook_p.h"
#include "composition/HeaderPillLabel.h"
#include "composition/HeaderPillPopover_p.h"
#include "composition/core/CompositionViewModel.h"
#include "design/FocusRing.h"
#include "design/Popover.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// One segment of the author filter.
class FilterSegment final : public QAbstractButton {
public:
    FilterSegment(const QString &text, QWidget *parent) : QAbstractButton(parent)
    {
        setText(text);
        setCheckable(true);
        // Exclusive among buttons with the same parent, so the segments depend on the holder
        // widget that openPopover gives them in common.
        setAutoExclusive(true);
        setCursor(Qt::PointingHandCursor);
        setFont(roomLook::pontano(11, QFont::Medium));
        setAccessibleName(text);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Leaves 12 at each side of the text and 4 above and below: text 40 wide and 14 high asks
        // for 64 by 22.
        return QSize(int(metrics.horizontalAdvance(text()) + 24), int(metrics.height() + 8));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(roomLook::green());
            painter.drawRoundedRect(box, 5, 5);
        }
        painter.setPen(isChecked() ? roomLook::lightPaper() : roomLook::ink(0.7));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
        paintFocusRing(painter, *this, box, 5);
    }
};

// One hit: its words, rate and author over its sentence.
class HitRow final : public QAbstractButton {
public:
    HitRow(const AITells::Hit &hit, QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("aiTellsHit"));
        setAccessibleName(hit.matched);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(3);
        auto *top = new QHBoxLayout;
        top->setSpacing(6);
        top->addWidget(roomLook::label(hit.matched, roomLook::pontano(12, QFont::DemiBold), roomLook::ink()));
        top->addWidget(
            roomLook::label(aiTellsPill::rateLabel(hit.entry), roomLook::pontano(10.5), roomLook::ink(0.45)));
        top->addStretch(1);
        const bool scrivet = hit.authorship == AITells::Authorship::scrivet;
        top->addWidget(roomLook::label(aiTellsPill::authorshipTag(hit.authorship), roomLook::pontano(10, QFont::Medium),
                                       scrivet ? roomLook::brown() : roomLook::ink(0.55)));
        column->addLayout(top);
        QLabel *sentence = roomLook::label(hit.sentence, roomLook::pontano(11.5), roomLook::ink(0.65), true);
        // Cuts the sentence after two lines with 2 pixels to spare: a line spacing of 15 gives at
        // most 32.
        sentence->setMaximumHeight(QFontMetrics(sentence->font()).lineSpacing() * 2 + 2);
        column->addWidget(sentence);
        // Lets the mouse through to the row, so all of it acts as one button. This has to follow
        // addLayout, since the labels of the top line become children of the row only then.
        for (QLabel *label : findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(roomLook::ink(underMouse() ? 0.06 : 0.03));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        paintFocusRing(painter, *this, QRectF(rect()), 6);
    }
};

} // namespace

AITellsPill::AITellsPill(CompositionViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_label(new HeaderPillLabel(this))
{
    setObjectName(QStringLiteral("aiTellsPill"));
    m_label->setObjectName(QStringLiteral("aiTellsPillButton"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_label);
    connect(m_label, &QAbstractButton::clicked, this, &AITellsPill::openPopover);
    // One signal serves all fields of the view model; changes to the others leave the pill alone.
    connect(&m_viewModel, &CompositionViewModel::changed, this, [this](CompositionViewModel::Field field) {
        if (field == CompositionViewModel::Field::aiTells)
            refresh();
    });
    refresh();
}

void AITellsPill::refresh()
{
    const std::optional<AITells::Result> &result = m_viewModel.aiTells();
    const bool shows = aiTellsPill::shows(result);
    // The lines below dereference the result, so they run only once shows has accepted it. An open
    // popover is closed too, as the pill it hangs from is about to be hidden.
    if (!shows) {
        if (m_popover)
            m_popover->close();
        setVisible(false);
        return;
    }
    m_label->setSegments({HeaderPillSegment{aiTellsPill::pillText(*result), false}});
    m_label->setToolTip(aiTellsPill::toolTip(*result));
    m_label->setAccessibleName(aiTellsPill::accessibleName(*result));
    setVisible(true);
    // A live list means the popover's content still exists, so its rows are brought up to the new
    // result.
    if (m_list)
        fillList();
}

// The choice stays in m_filter after the popover is gone, and the next popover starts from it.
void AITellsPill::setFilter(aiTellsPill::Filter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    if (m_list)
        fillList();
}

void AITellsPill::openPopover()
{
    // A call while the popover is up does nothing, so there is one popover on screen at a time.
    if (showing() || !aiTellsPill::shows(m_viewModel.aiTells()))
        return;
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    column->addWidget(roomLook::label(aiTellsPill::introduction(), roomLook::pontano(12), roomLook::ink(0.6), true));
    auto *segments = new QWidget;
    segments->setAccessibleName(QStringLiteral("Show"));
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(2);
    for (aiTellsPill::Filter filter :
         {aiTellsPill::Filter::all, aiTellsPill::Filter::scrivet, aiTellsPill::Filter::writer}) {
        auto *segment = new FilterSegment(aiTellsPill::filterLabel(filter), segments);
        segment->setObjectName(QStringLiteral("aiTellsFilter") + QString::number(int(filter)));
        segment->setChecked(filter == m_filter);
        connect(segment, &QAbstractButton::clicked, this, [this, filter] { setFilter(filter); });
        segmentRow->addWidget(segment);
    }
    segmentRow->addStretch(1);
    column->addWidget(segments);
    // The list is a layout of its own inside the column, so fillList can empty it without touching
    // the introduction and the filter above.
    m_list = new QVBoxLayout;
    m_list->setSpacing(14);
    column->addLayout(m_list);
    column->addStretch(1);
    fillList();
    QWidget *content = headerPillPopover::card(inner, 540);
    m_popover = headerPillPopover::popUp(content, m_label, this, QStringLiteral("aiTellsPopover"));
}

// Needs m_list to be set: refresh and setFilter test it first, and openPopover has just created
// it.
void AITellsPill::fillList()
{
    // takeAt hands over the layout item, which is deleted here. The item does not own its widget,
    // so that goes separately, and deferred, so that a row still handling an event is not
    // destroyed under itself.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const std::optional<AITells::Result> &result = m_viewModel.aiTells();
    if (!result)
        return;
    const AITells::Lexicon *lexicon = AITells::lexicon();
    // A null lexicon becomes an empty list of categories.
    const QList<aiTellsPill::Group> groups =
        aiTellsPill::groups(*result, lexicon ? lexicon->categories : QList<AITells::Category>{}, m_filter);
    if (const std::optional<QString> empty = aiTellsPill::emptyLine(m_filter, groups)) {
        QLabel *line = roomLook::label(*empty, roomLook::italic(roomLook::pontano(12)), roomLook::ink(0.45));
        line->setObjectName(QStringLiteral("aiTellsEmpty"));
        m_list->addWidget(line);
    }
    for (const aiTellsPill::Group &group : groups) {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("aiTellsGroup"));
        box->setAccessibleName(group.heading());
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addWidget(roomLook::label(group.heading(), roomLook::pontano(12, QFont::DemiBold), roomLook::ink(0.8)));
        column->addWidget(roomLook::label(group.explain, roomLook::pontano(11), roomLook::ink(0.5), true));
        for (const AITells::Hit &hit : group.hits) {
            auto *row = new HitRow(hit, box);
            // Captures the hit by value: the groups are local to this call and the rows outlive
            // it.
            connect(row, &QAbstractButton::clicked, this, [this, hit] { chooseHit(hit); });
            column->addWidget(row);
        }
        m_list->addWidget(box);
    }
    // Made from the whole result and not from the groups, so the filter has no effect on this
    // line.
    if (const std::optional<QString> line = aiTellsPill::emDashLine(*result)) {
        QLabel *label = roomLook::label(*line, roomLook::pontano(11), roomLook::ink(0.5), true);
        label->setObjectName(QStringLiteral("aiTellsEmDash"));
        m_list->addWidget(label);
    }
}

void AITellsPill::chooseHit(const AITells::Hit &hit)
{
    // The popover goes first, then the hit is highlighted where it stands.
    if (m_popover)
        m_popover->close();
    aiTellsPill::highlightHit(m_viewModel, hit);
}

// Tests visibility as well as existence. A popover that is closed but not yet destroyed counts as
// not showing, so openPopover can make a new one.
bool AITellsPill::showing() const
{
    return m_popover && m_popover->isVisible();
}

// Null before the first opening and after destruction; in between it may be a popover that is
// already closed.
Popover *AITellsPill::popover() const
{
    return m_popover;
}

} // namespace scrivet
