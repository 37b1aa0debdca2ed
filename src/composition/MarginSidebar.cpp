/*
 * Lays out the margin as a rounded card with a tab bar over a stack of pages, and keeps both in
 * step with the view model. A click in the bar only hands the tab to the view model; the stack
 * moves when the view model reports a changed marginTab, so selections made elsewhere take the
 * same path. The discussion and critique pages are built at once, the others when they are first
 * selected. The first show event marks the margin as seen, and a summons from the presence
 * controller is ignored before that.
 */
#include "composition/MarginSidebar.h"

#include "composition/CritiqueTab.h"
#include "composition/DiscoveryTab.h"
#include "composition/DiscussionTab.h"
#include "composition/MarginBriefTab.h"
#include "composition/MarginSidebarLook_p.h"
#include "composition/MarginTabBar.h"
#include "composition/MaterialTab.h"
#include "composition/core/MarginTabs.h"
#include "workspace/MentorPresenceController.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// Shared by the card's fill and the overlay's cut-out, which must follow the same curve or the
// corners would show a seam.
constexpr double cardRadius = 14;

// The card: bar and content clipped together to a rounded rectangle with a
// thin border just inside its edge. The content's colour is painted here;
// an overlay over the children paints the area's colour outside the
// corners and the border, so nothing inside shows past the rounded edge.
class MarginCard final : public QWidget {
public:
    explicit MarginCard(QWidget *parent) : QWidget(parent) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), cardRadius, cardRadius);
        painter.fillPath(card, marginLook::content());
    }
};

// The upper half of the card's look. It is a sibling of the bar and the stack, lies over both, and
// paints only the corners and the border.
class MarginCardEdge final : public QWidget {
public:
    explicit MarginCardEdge(QWidget *parent) : QWidget(parent)
    {
        // The overlay covers the whole card, so without this it would take the clicks meant for
        // the tabs and pages below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The middle is never painted, and has to stay see-through.
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), cardRadius, cardRadius);
        // The full rectangle less the rounded one leaves just the four corner pieces, which take
        // the colour of the area around the card.
        painter.fillPath(outside.subtracted(card), marginLook::area());
        painter.setPen(QPen(withOpacity(roomLook::rule(), 0.6), 1));
        painter.setBrush(Qt::NoBrush);
        // Moved in by half a point so the line falls inside the widget. The radius shrinks by the
        // same amount, to 13.5, which keeps the border parallel to the card's own corner.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cardRadius - 0.5, cardRadius - 0.5);
    }
};

// Keeps the edge over the card's children at the card's size.
class EdgeKeeper final : public QObject {
public:
    // The card is the parent, so the filter goes when the card does and the caller need not hold
    // on to it.
    EdgeKeeper(QWidget *card, QWidget *edge) : QObject(card), m_edge(edge) { card->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The edge is in no layout, so its size is copied from the card by hand. Raising it again
        // puts it back above children that were added or raised since.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            m_edge->setGeometry(static_cast<QWidget *>(watched)->rect());
            m_edge->raise();
        }
        // The event is only observed here; the card still handles it.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_edge;
};

// Two tab values share the third slot. Which page they open depends on the kind of piece, not on
// which of the two is set.
bool isThird(MarginTabs::Tab tab)
{
    return tab == MarginTabs::Tab::discovery || tab == MarginTabs::Tab::rubric;
}

} // namespace

MarginSidebar::MarginSidebar(CompositionViewModel &viewModel, MentorPresenceController *presence, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_presence(presence)
{
    setObjectName(QStringLiteral("compositionMargin"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    auto *card = new MarginCard(this);
    card->setObjectName(QStringLiteral("marginCard"));
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new MarginTabBar(card);
    column->addWidget(m_bar);
    m_stack = new QStackedWidget(card);
    m_stack->setObjectName(QStringLiteral("marginContent"));
    column->addWidget(m_stack, 1);

    m_discussionPage = new QWidget(m_stack);
    m_discussionPage->setObjectName(QStringLiteral("marginDiscussionPage"));
    auto *discussion = new QVBoxLayout(m_discussionPage);
    discussion->setContentsMargins(0, 0, 0, 0);
    discussion->setSpacing(0);
    // Put in the stack without going through page(), so this tab gets neither the outer scroll
    // area nor its 22-point padding.
    m_discussionTab = new DiscussionTab(viewModel, presence, m_discussionPage);
    discussion->addWidget(m_discussionTab);
    m_stack->addWidget(m_discussionPage);
    m_critiqueTab = new CritiqueTab(viewModel);
    // page() adds the scroll area to m_stack itself, so the stack must exist by now and no further
    // addWidget is needed.
    m_critiquePage = page(18, m_critiqueTab);
    m_critiquePage->setObjectName(QStringLiteral("marginCritiquePage"));

    // Made after the bar and the stack, so it starts above them in the stacking order.
    auto *edge = new MarginCardEdge(card);
    new EdgeKeeper(card, edge);

    connect(m_discussionTab, &DiscussionTab::askTheMentorRequested, this, &MarginSidebar::askTheMentor);
    // Changes no page directly; the marginTab case below does that.
    connect(m_bar, &MarginTabBar::tabClicked, this, [this](MarginTabs::Tab tab) { m_viewModel.selectMarginTab(tab); });
    connect(&viewModel, &CompositionViewModel::changed, this, [this](CompositionViewModel::Field field) {
        using Field = CompositionViewModel::Field;
        switch (field) {
        case Field::marginTab:
            // Runs before refreshBar, so the bar's slots are read from the state it leaves behind.
            MarginTabs::discussionShown(m_viewModel);
            showSelectedTab();
            refreshBar();
            break;
        case Field::phase:
        case Field::paragraphs:
            // A Word file placed as an academic paper changes the piece's
            // kind, and with it what the third tab shows.
            if (isThird(m_viewModel.marginTab()) && !showsThirdTabForKind())
                showSelectedTab();
            refreshBar();
            break;
        // These fields can alter what the bar shows but not which page is open, so the stack is
        // left alone.
        case Field::discussionQueue:
        case Field::unreadAmbientCount:
        case Field::critiqueFindings:
        case Field::critiqueConfirmations: refreshBar(); break;
        case Field::briefSheetPresented:
            // The brief may now hold a rubric, or none.
            if (!m_viewModel.briefSheetPresented())
                refreshBar();
            break;
        default: break;
        }
    });
    // The controller may be null. The margin then has no summons to listen for, but askTheMentor
    // still works from the discussion tab and from callers.
    if (presence) {
        connect(presence, &MentorPresenceController::invocationNonceChanged, this, [this] {
            // Only a summons made while the margin is on screen; the count
            // found when it first appears is not one.
            if (m_appeared)
                askTheMentor();
        });
    }
    refreshBar();
    showSelectedTab();
}

// Wraps a tab's content in a scroll area and adds it to the stack without selecting it. Adding the
// content to the column gives it its parent, which is why the tabs are created without one. Null
// content leaves an empty page.
QScrollArea *MarginSidebar::page(double spacing, QWidget *content)
{
    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = marginScrollArea(spacing, column, m_stack);
    if (content)
        column->addWidget(content);
    m_stack->addWidget(scroll);
    return scroll;
}

QWidget *MarginSidebar::currentPage() const
{
    return m_stack->currentWidget();
}

// Recomputes the slots on each call. This is cheap to repeat, as a button returns early when
// neither its slot nor its selection differs.
void MarginSidebar::refreshBar()
{
    m_bar->setSlots(MarginTabs::tabSlots(m_viewModel), m_viewModel.marginTab());
}

// Moves the stack to the page for the view model's tab, building it first if needed. For the third
// slot the kind of piece decides: a rubric tab in a piece that is not an academic paper falls
// through to the discovery page.
void MarginSidebar::showSelectedTab()
{
    const MarginTabs::Tab tab = m_viewModel.marginTab();
    if (tab == MarginTabs::Tab::discussion) {
        m_stack->setCurrentWidget(m_discussionPage);
    } else if (tab == MarginTabs::Tab::critique) {
        m_stack->setCurrentWidget(m_critiquePage);
    } else if (tab == MarginTabs::Tab::material) {
        if (!m_materialPage) {
            m_materialTab = new MaterialTab(m_viewModel);
            m_materialPage = page(12, m_materialTab);
            m_materialPage->setObjectName(QStringLiteral("marginMaterialPage"));
        }
        m_stack->setCurrentWidget(m_materialPage);
    } else if (isThird(tab) && m_viewModel.isAcademicPaper()) {
        if (!m_briefPage) {
            m_briefTab = new MarginBriefTab(m_viewModel);
            m_briefPage = page(0, m_briefTab);
            m_briefPage->setObjectName(QStringLiteral("marginBriefPage"));
        } else {
            // Only a page kept from an earlier visit is refreshed; one built just now is shown as
            // constructed.
            m_briefTab->refresh();
        }
        m_stack->setCurrentWidget(m_briefPage);
    } else {
        if (!m_discoveryPage) {
            m_discoveryTab = new DiscoveryTab(m_viewModel);
            m_discoveryPage = page(14, m_discoveryTab);
            m_discoveryPage->setObjectName(QStringLiteral("marginDiscoveryPage"));
        }
        m_stack->setCurrentWidget(m_discoveryPage);
    }
}

// A page not built yet counts as not shown. If discovery is open when the piece becomes an
// academic paper, m_briefPage may still be null; the answer is then false, and the caller goes on
// to build it.
bool MarginSidebar::showsThirdTabForKind() const
{
    QWidget *shown = m_stack->currentWidget();
    return m_viewModel.isAcademicPaper() ? shown == m_briefPage && m_briefPage
                                         : shown == m_discoveryPage && m_discoveryPage;
}

// Setting the caret waits for the event loop through a zero timer. With this object as the timer's
// context, the call is dropped if the margin is destroyed first.
void MarginSidebar::askTheMentor()
{
    MarginTabs::askTheMentor(m_viewModel);
    // The discussion tab takes the caret once it is on screen.
    QTimer::singleShot(0, this, &MarginSidebar::focusMessageField);
}

void MarginSidebar::focusMessageField()
{
    // The tab may have changed again between starting the timer and its firing; the caret then
    // stays where it is.
    if (m_viewModel.marginTab() != MarginTabs::Tab::discussion)
        return;
    m_discussionTab->focusMessageField();
}

// Does its work on the first show only, so hiding and showing the margin again leaves the tab as
// it was. From here on, m_appeared also lets summons through. The discussion is reported as shown
// here and not in the constructor, where nothing is on screen yet.
void MarginSidebar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    MarginTabs::discussionShown(m_viewModel);
    refreshBar();
    showSelectedTab();
}

// Fills the 12-point surround with the colour the overlay uses for the corners, so the two blend.
void MarginSidebar::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), marginLook::area());
}

} // namespace scrivet
