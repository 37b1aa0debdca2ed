/*
 * Builds the tab's rows once and then shows, hides and refills them from the view model's state.
 * onChanged() sends a changed field to the methods that depend on it, while a change to a stored
 * finding or confirmation goes straight to its card by ID. Group views are kept by ID from one
 * update to the next, so their cards stay in place; notes are flushed before a view is dropped and
 * when the tab is destroyed. showGroups() has to run before showHeadline(), which reads the
 * m_hasFeedback it sets. Rows about to be hidden first hand the keyboard to the tab, and
 * showError() passes it on to a button.
 */
#include "composition/CritiqueTab.h"

#include "composition/CompositionLook_p.h"
#include "composition/FeedbackCard.h"
#include "composition/FeedbackCardParts_p.h"
#include "composition/FeedbackGroupView.h"
#include "composition/MarginSymbol_p.h"
#include "composition/RoomTextButton_p.h"
#include "composition/core/CritiqueTabText.h"
#include "design/BusyIndicator.h"
#include "design/FocusRing.h"
#include "design/HoverButton.h"
#include "design/KeepAgesCurrent.h"
#include "design/SymbolPainter.h"
#include "design/core/Motion.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "store/ChangeSet.h"
#include "store/Context.h"
#include "workspace/WorkspaceStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <cmath>

namespace scrivet {

using namespace detail;
using Field = CompositionViewModel::Field;

namespace {

// A rounded card filled and outlined in given colours, holding a row.
class TintedCard final : public QWidget {
public:
    TintedCard(const QColor &fill, const QColor &outline, double radius, QWidget *parent)
        : QWidget(parent)
        , m_fill(fill)
        , m_outline(outline)
        , m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        // An invalid colour means no outline; the error row is made that way.
        painter.setPen(m_outline.isValid() ? QPen(m_outline, 0.5) : QPen(Qt::NoPen));
        painter.setBrush(m_fill);
        painter.drawRoundedRect(box, m_radius, m_radius);
    }

private:
    QColor m_fill;
    QColor m_outline;
    double m_radius;
};

// The run button: a symbol and a label in ochre on a capsule outlined in
// ochre; dimmed while disabled.
class RunButton final : public HoverButton {
public:
    explicit RunButton(QWidget *parent) : HoverButton(parent)
    {
        setFont(roomLook::pontano(11, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
    }
    // Called again whenever the draft changes, so it returns early unless the symbol or the label
    // differs. A new label changes the width, hence updateGeometry().
    void setFace(bool rerun, const QString &label)
    {
        if (rerun == m_rerun && label == text())
            return;
        m_rerun = rerun;
        setText(label);
        setAccessibleName(label);
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Left padding, symbol, gap, text and right padding. A text 60.3 wide gives 100.3, rounded
        // up to 101 so that the last letter is not cut. paintEvent() uses the same numbers, and
        // the two have to change together.
        return QSize(int(std::ceil(12 + 10 + 6 + metrics.horizontalAdvance(text()) + 12)),
                     int(std::ceil(metrics.height() + 9)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Set before anything is drawn, so it dims the outline, the symbol and the label alike.
        if (!isEnabled())
            painter.setOpacity(0.4);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Asked before underMouse(), because a button pressed with the mouse is under it too.
        if (isDown())
            painter.setBrush(roomLook::ochre(0.08));
        else if (underMouse())
            painter.setBrush(roomLook::ochre(0.05));
        else
            painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(roomLook::ochre(0.4), 0.5));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        // Spans 12 to 22 across, which puts the start of the label at 28 after the gap of 6.
        const QRectF symbol(12, (height() - 10) / 2.0, 10, 10);
        if (m_rerun)
            paintSymbol(painter, Symbol::arrowClockwise, symbol, roomLook::ochre());
        else
            paintFeedbackPlayCircle(painter, symbol, roomLook::ochre());
        painter.setPen(roomLook::ochre());
        painter.setFont(font());
        painter.drawText(QRectF(symbol.right() + 6, 0, width() - symbol.right() - 6, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
        paintFocusRing(painter, *this, QRectF(rect()), height() / 2.0);
    }

private:
    bool m_rerun = false;
};

QFont glyphicFont(double size)
{
    return TextStyle{QString::fromLatin1(ScrivetFonts::facultyGlyphic), size, QFont::Normal, FontDesign::serif}.font();
}

} // namespace

CritiqueTab::CritiqueTab(CompositionViewModel &viewModel, QWidget *parent) : QWidget(parent), m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("critiqueTab"));
    m_column = new QVBoxLayout(this);
    // The margin pads the tab and gives it its scroll area.
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);

    // 1. The arrival banner.
    m_banner = new TintedCard(roomLook::green(0.06), roomLook::green(0.2), 4, this);
    m_banner->setObjectName(QStringLiteral("critiqueArrivalBanner"));
    {
        auto *row = new QHBoxLayout(m_banner);
        row->setContentsMargins(12, 10, 8, 10);
        row->setSpacing(10);
        row->addWidget(new MarginSymbol(Symbol::arrowUturnBackward, 12, roomLook::green(), 1, m_banner), 0,
                       Qt::AlignTop);
        m_bannerText = new MarginClampedText(QString(), roomLook::pontano(12), roomLook::ink(0.8), 2, 0, m_banner);
        row->addWidget(m_bannerText, 1, Qt::AlignTop);
        row->addSpacing(4);
        auto *dismiss = new FeedbackGlyphButton(Symbol::xmark, 9, roomLook::faintInk(), m_banner);
        dismiss->setObjectName(QStringLiteral("critiqueArrivalBannerDismiss"));
        dismiss->setToolTip(QStringLiteral("Dismiss"));
        dismiss->setAccessibleName(QStringLiteral("Dismiss"));
        row->addWidget(dismiss, 0, Qt::AlignTop);
        connect(dismiss, &QAbstractButton::clicked, this, &CritiqueTab::dismissBanner);
    }
    m_column->addWidget(m_banner);

    // 2. The run row: the progress line while a reading runs, else the button.
    auto *runBlock = new QWidget(this);
    {
        // Three rows share this block, and showRunRow() makes exactly one of them visible.
        auto *block = new QVBoxLayout(runBlock);
        block->setContentsMargins(0, 0, 0, 4);
        block->setSpacing(0);
        m_progressRow = new QWidget(runBlock);
        m_progressRow->setObjectName(QStringLiteral("inlineCritiqueProgress"));
        auto *progress = new QHBoxLayout(m_progressRow);
        progress->setContentsMargins(0, 0, 0, 0);
        progress->setSpacing(7);
        progress->addWidget(new BusyIndicator(m_progressRow, 12, roomLook::ink(0.65)), 0, Qt::AlignVCenter);
        progress->addWidget(roomLook::label(CritiqueTabText::streaming, roomLook::pontano(11.5), roomLook::ink(0.65),
                                            false, m_progressRow),
                            0, Qt::AlignVCenter);
        progress->addStretch(1);
        block->addWidget(m_progressRow);

        // A reading the writer started in the Critique room, still running.
        m_roomRow = new QWidget(runBlock);
        m_roomRow->setObjectName(QStringLiteral("critiqueRoomProgress"));
        auto *room = new QHBoxLayout(m_roomRow);
        room->setContentsMargins(0, 0, 0, 0);
        room->setSpacing(7);
        room->addWidget(new BusyIndicator(m_roomRow, 12, roomLook::ink(0.65)), 0, Qt::AlignVCenter);
        room->addWidget(roomLook::label(CritiqueTabText::roomReading, roomLook::pontano(11.5), roomLook::ink(0.65),
                                        false, m_roomRow),
                        0, Qt::AlignVCenter);
        room->addStretch(1);
        auto *openRoom = new RoomTextButton(CritiqueTabText::openCritiqueLabel, roomLook::pontano(11, QFont::Medium),
                                            roomLook::green(), m_roomRow);
        openRoom->setObjectName(QStringLiteral("openCritiqueRoomButton"));
        openRoom->setAccessibleName(CritiqueTabText::openCritiqueLabel);
        room->addWidget(openRoom, 0, Qt::AlignVCenter);
        connect(openRoom, &QAbstractButton::clicked, this, [this] { CritiqueTabText::openCritiqueRoom(m_viewModel); });
        block->addWidget(m_roomRow);

        m_runRow = new QWidget(runBlock);
        auto *run = new QHBoxLayout(m_runRow);
        run->setContentsMargins(0, 0, 0, 0);
        run->setSpacing(6);
        run->addStretch(1);
        auto *button = new RunButton(m_runRow);
        // Kept under a more general type; showRunRow() casts it back to RunButton, so nothing else
        // may be stored here.
        m_runButton = button;
        m_runButton->setObjectName(QStringLiteral("runInlineCritiqueButton"));
        m_runButton->setToolTip(CritiqueTabText::runToolTip);
        run->addWidget(m_runButton, 0, Qt::AlignVCenter);
        connect(m_runButton, &QAbstractButton::clicked, this, [this] { m_viewModel.runInlineCritique(); });
        block->addWidget(m_runRow);
    }
    m_column->addWidget(runBlock);

    // 3. The error row.
    m_errorRow = new TintedCard(roomLook::ochre(0.07), QColor(), 2, this);
    m_errorRow->setObjectName(QStringLiteral("inlineCritiqueError"));
    {
        auto *row = new QHBoxLayout(m_errorRow);
        row->setContentsMargins(10, 8, 6, 8);
        row->setSpacing(8);
        row->addWidget(new MarginSymbol(Symbol::exclamationmarkTriangleFill, 10, roomLook::ochre(), 2, m_errorRow), 0,
                       Qt::AlignTop);
        m_errorText = new MarginClampedText(QString(), roomLook::pontano(11), roomLook::ink(0.65), 1, 3, m_errorRow);
        row->addWidget(m_errorText, 1, Qt::AlignTop);
        row->addSpacing(4);
        m_runAgainButton = new RoomTextButton(CritiqueTabText::runAgain, roomLook::pontano(11, QFont::Medium),
                                              roomLook::ochre(), m_errorRow);
        m_runAgainButton->setObjectName(QStringLiteral("runInlineCritiqueAgainButton"));
        row->addWidget(m_runAgainButton, 0, Qt::AlignTop);
        // Starts a reading just as the run button does; the two differ only in where they stand.
        connect(m_runAgainButton, &QAbstractButton::clicked, this, [this] { m_viewModel.runInlineCritique(); });
        auto *close = new FeedbackGlyphButton(Symbol::xmark, 9, roomLook::ink(0.45), m_errorRow);
        close->setObjectName(QStringLiteral("inlineCritiqueErrorClose"));
        close->setAccessibleName(QStringLiteral("Close"));
        row->addWidget(close, 0, Qt::AlignTop);
        // Clears the error in the view model; the row itself is hidden by showError() when that
        // change is told.
        connect(close, &QAbstractButton::clicked, this,
                [this] { CritiqueTabText::clearInlineCritiqueError(m_viewModel); });
    }
    m_column->addWidget(m_errorRow);

    // Where the last reading went: it was of an earlier version.
    m_earlierReading = new TintedCard(roomLook::ink(0.03), roomLook::ink(0.12), 4, this);
    m_earlierReading->setObjectName(QStringLiteral("earlierReadingNotice"));
    {
        auto *row = new QHBoxLayout(m_earlierReading);
        row->setContentsMargins(12, 9, 10, 9);
        row->setSpacing(10);
        m_earlierReadingText =
            new MarginClampedText(QString(), roomLook::pontano(11.5), roomLook::ink(0.7), 2, 0, m_earlierReading);
        row->addWidget(m_earlierReadingText, 1, Qt::AlignVCenter);
        auto *open = new RoomTextButton(CritiqueTabText::openEarlierReadingLabel, roomLook::pontano(11, QFont::Medium),
                                        roomLook::green(), m_earlierReading);
        open->setObjectName(QStringLiteral("openEarlierReadingButton"));
        open->setAccessibleName(CritiqueTabText::openEarlierReadingLabel);
        row->addWidget(open, 0, Qt::AlignVCenter);
        connect(open, &QAbstractButton::clicked, this, [this] { CritiqueTabText::openEarlierReading(m_viewModel); });
    }
    m_column->addWidget(m_earlierReading);

    // 4. The headline and the groups, or the empty state.
    m_headline = new QWidget(this);
    m_headline->setObjectName(QStringLiteral("critiqueHeadline"));
    {
        auto *block = new QVBoxLayout(m_headline);
        block->setContentsMargins(0, 0, 0, 0);
        block->setSpacing(5);
        block->addWidget(roomLook::label(CritiqueTabText::headlineLabel,
                                         roomLook::pontano(9, QFont::DemiBold, FontDesign::standard, 1.2),
                                         roomLook::ochre(), false, m_headline));
        m_headlineText = new MarginClampedText(QString(), roomLook::pontano(13, QFont::Normal, FontDesign::serif),
                                               roomLook::ink(), 4, 0, m_headline);
        block->addWidget(m_headlineText);
    }
    m_column->addWidget(m_headline);

    m_groupsBox = new QWidget(this);
    m_groupsBox->setObjectName(QStringLiteral("feedbackGroups"));
    // Holds nothing but group views, so a group's place among those shown is also its index in
    // this layout. showGroups() depends on that, so other widgets should go in the outer column.
    m_groupsColumn = new QVBoxLayout(m_groupsBox);
    m_groupsColumn->setContentsMargins(0, 0, 0, 0);
    m_groupsColumn->setSpacing(16);
    m_column->addWidget(m_groupsBox);

    m_emptyState = new QWidget(this);
    m_emptyState->setObjectName(QStringLiteral("critiqueEmptyState"));
    {
        auto *block = new QVBoxLayout(m_emptyState);
        block->setContentsMargins(0, 8, 0, 0);
        block->setSpacing(6);
        block->addWidget(
            roomLook::label(CritiqueTabText::emptyTitle, glyphicFont(15), roomLook::ink(0.5), false, m_emptyState));
        block->addWidget(new MarginClampedText(CritiqueTabText::emptyBody, roomLook::pontano(11.5), roomLook::ink(0.45),
                                               3, 0, m_emptyState));
    }
    m_column->addWidget(m_emptyState);
    // Takes up the spare height, so the rows stay together at the top.
    m_column->addStretch(1);

    connect(&m_viewModel, &CompositionViewModel::changed, this, &CritiqueTab::onChanged);
    connect(&m_viewModel.modelContext(), &store::Context::objectsChanged, this, &CritiqueTab::onRecordsChanged);

    // Nothing has been told yet about the state the view model already has, so it is read here
    // once. The groups come before the headline, which depends on whether any are shown.
    showBanner();
    showGroups();
    showEarlierReading();
    showHeadline();
    showError();
    showRunRow();
    // The groups' ages move on when the writer comes back to the tab.
    keepAgesCurrent(*this, [this] {
        // The tab keeps no project of its own and asks for the one open now. Without a workspace
        // or an active project the ages are left as they are.
        WorkspaceStore *workspace = m_viewModel.workspace();
        if (Project *project = workspace ? workspace->activeProject() : nullptr)
            m_viewModel.reloadCritiqueFeedback(*project);
    });
}

// The cards are child widgets and are destroyed after this body has run, so their notes can still
// be reached here.
CritiqueTab::~CritiqueTab()
{
    flushNotes();
}

void CritiqueTab::onChanged(CompositionViewModel::Field field)
{
    switch (field) {
    case Field::revisionArrivalBanner: showBanner(); break;
    case Field::feedbackGroups:
        // In this order because the headline needs to know whether there is a card, and the run
        // button's face also depends on there being feedback.
        showGroups();
        showHeadline();
        showRunRow();
        break;
    case Field::critiqueHeadline: showHeadline(); break;
    case Field::earlierReading: showEarlierReading(); break;
    case Field::inlineCritiqueError: showError(); break;
    case Field::inlineCritiqueStreaming:
    case Field::critiqueRoomReading:
    case Field::inlineCritiqueTask:
    case Field::editorBuffer:
    case Field::workspace:
        // The run row goes first. When a reading ends in an error, the button has to be visible
        // again before showError() looks for somewhere to put the keyboard.
        showRunRow();
        showError();
        break;
    case Field::discussionQueue: refreshQueued(); break;
    default: break;
    }
}

// Refreshes cards that are already up, one by one, without rebuilding the groups. Which cards
// there are is settled by showGroups(), so a record without a card is passed over.
void CritiqueTab::onRecordsChanged(const store::ChangeSet &changes)
{
    const store::Entity *finding = &CritiqueFinding::staticEntity();
    const store::Entity *confirmation = &CritiqueConfirmation::staticEntity();
    for (const store::Change &change : changes.changes()) {
        // A change made before the record's insertion was told arrives as
        // that insertion.
        if (change.kind == store::ChangeKind::deleted || (change.entity != finding && change.entity != confirmation))
            continue;
        if (FeedbackCard *shown = card(change.id))
            shown->refresh();
    }
}

void CritiqueTab::showBanner()
{
    const std::optional<CompositionViewModel::RevisionArrivalBanner> &banner = m_viewModel.revisionArrivalBanner();
    if (banner) {
        // A banner can arrive while the last one is still folding away. The animation is stopped
        // and the full height given back, or the new text would be clipped at whatever height the
        // fold had reached.
        if (m_bannerFade)
            m_bannerFade->stop();
        m_banner->setMaximumHeight(QWIDGETSIZE_MAX);
        m_bannerText->setText(banner->message());
        m_banner->setVisible(true);
        return;
    }
    // isHidden() asks about the banner's own state; isVisible() would also be false when the whole
    // tab is out of sight.
    if (m_banner->isHidden())
        return;
    // With reduced motion, or with nobody seeing the tab, there is nothing to animate and the
    // banner goes at once.
    if (reduceMotion() || !isVisible()) {
        m_banner->hide();
        return;
    }
    if (!m_bannerFade) {
        m_bannerFade = new QPropertyAnimation(m_banner, "maximumHeight", this);
        m_bannerFade->setDuration(200);
        m_bannerFade->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_bannerFade, &QPropertyAnimation::finished, this, [this] {
            // Asked again at the end, so that a banner set meanwhile is not hidden. The height
            // limit is lifted once the banner is hidden, since the animation leaves it at 0 and
            // the next banner would have no room.
            if (!m_viewModel.revisionArrivalBanner()) {
                m_banner->hide();
                m_banner->setMaximumHeight(QWIDGETSIZE_MAX);
            }
        });
    }
    m_bannerFade->stop();
    // Starts from the height it has now: a banner 44 high folds from 44 to 0, and one caught
    // halfway at 20 goes on from 20 without a jump.
    m_bannerFade->setStartValue(m_banner->height());
    m_bannerFade->setEndValue(0);
    m_bannerFade->start();
}

void CritiqueTab::dismissBanner()
{
    // Enough on its own: the change comes back through onChanged(), and showBanner() takes the
    // banner away.
    m_viewModel.setRevisionArrivalBanner(std::nullopt);
}

void CritiqueTab::showRunRow()
{
    const bool streaming = m_viewModel.inlineCritiqueStreaming();
    // A reading started here takes precedence, so the two progress lines are not shown together.
    const bool roomReading = !streaming && m_viewModel.critiqueRoomReading();
    // Done before the row is hidden, while it can still be seen whether the keyboard is in it.
    if (streaming || roomReading)
        holdFocusFrom(m_runRow);
    m_progressRow->setVisible(streaming);
    m_roomRow->setVisible(roomReading);
    m_runRow->setVisible(!streaming && !roomReading);
    // The cast holds because the constructor stores a RunButton here. The face is set even while
    // the row is hidden, so it is right when the row returns.
    static_cast<RunButton *>(m_runButton)
        ->setFace(CritiqueTabText::hasFeedback(m_viewModel), CritiqueTabText::runLabel(m_viewModel));
    m_runButton->setEnabled(CritiqueTabText::runEnabled(m_viewModel));
}

void CritiqueTab::showError()
{
    const std::optional<QString> &error = m_viewModel.inlineCritiqueError();
    // The keyboard may be on "run again" or on the close button, and both go with the row.
    if (!error)
        holdFocusFrom(m_errorRow);
    // Shown before the button inside it is asked about below, because isVisible() is false for a
    // child of a hidden row.
    m_errorRow->setVisible(error.has_value());
    if (error)
        m_errorText->setText(*error);
    m_runAgainButton->setVisible(CritiqueTabText::showsRunAgain(m_viewModel));
    // The keyboard that started the reading goes to the way to start it again.
    if (error && hasFocus()) {
        // The tab itself has the focus after holdFocusFrom() put it there, so a writer typing in a
        // note is not interrupted. "Run again" is preferred, then the run button; if neither is on
        // screen the tab keeps the keyboard.
        if (QWidget *again = m_runAgainButton->isVisible() ? m_runAgainButton : m_runButton; again->isVisible())
            again->setFocus(Qt::OtherFocusReason);
    }
}

// To be called before the row is hidden. Afterwards isVisible() is false and Qt has already moved
// the focus. Nothing happens when the focus is outside the row or nowhere.
void CritiqueTab::holdFocusFrom(QWidget *row)
{
    // Hidden with the keyboard, the row would hand it to the next field in
    // the chain, a card's note; the tab keeps it while the reading runs.
    if (row->isVisible() && row->isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
}

void CritiqueTab::showEarlierReading()
{
    const std::optional<QString> line = CritiqueTabText::earlierReadingLine(m_viewModel);
    // Emptied along with hiding, so no earlier line is left behind in the notice.
    m_earlierReadingText->setText(line.value_or(QString()));
    m_earlierReading->setVisible(line.has_value());
}

void CritiqueTab::showHeadline()
{
    const std::optional<QString> &headline = m_viewModel.critiqueHeadline();
    m_headlineText->setText(headline.value_or(QString()));
    // A headline without any card is not shown: the empty state stands.
    m_headline->setVisible(headline.has_value() && m_hasFeedback);
}

// Brings the views in line with the groups in three steps: drop views whose group is gone or
// empty, update or create the rest in order, then choose between the groups and the empty state.
void CritiqueTab::showGroups()
{
    const QList<CompositionViewModel::FeedbackGroup> &groups = m_viewModel.feedbackGroups();
    // These point into the view model's own list and are used just for the length of this call.
    QList<const CompositionViewModel::FeedbackGroup *> shown;
    for (const CompositionViewModel::FeedbackGroup &group : groups) {
        // A group with neither findings nor confirmations gets no view, and if all are like that
        // the empty state is shown.
        if (!group.findings.isEmpty() || !group.confirmations.isEmpty())
            shown.append(&group);
    }
    QSet<QString> wanted;
    for (const CompositionViewModel::FeedbackGroup *group : shown)
        wanted.insert(group->id);
    // values() makes a copied list, so taking entries out of m_groups inside the loop does not
    // disturb it.
    for (FeedbackGroupView *view : m_groups.values()) {
        if (!wanted.contains(view->groupID())) {
            // Flushed while the view is still whole; a note typed in one of its cards would
            // otherwise go with it.
            view->flushNotes();
            m_groups.remove(view->groupID());
            m_groupsColumn->removeWidget(view);
            view->hide();
            // Not deleted at once: one of its cards may be in its own click.
            view->deleteLater();
        }
    }

    // Worked out once for all the groups, and not at all when none is shown.
    const QSet<QUuid> queued = shown.isEmpty() ? QSet<QUuid>() : queuedRecords();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const CompositionViewModel::FeedbackGroup &group = *shown.at(i);
        FeedbackGroupView *view = m_groups.value(group.id);
        if (view) {
            // Updated in place instead of being made anew, so the view on screen remains the same
            // widget.
            view->update(group, queued);
        } else {
            view = new FeedbackGroupView(m_viewModel, group, queued, m_groupsBox);
            m_groups.insert(group.id, view);
        }
        QLayoutItem *item = m_groupsColumn->itemAt(int(i));
        // Moves just the views that are out of place. With A, B, C in the layout and C, A, B
        // wanted, C is taken out and put in at 0; A and B then stand at 1 and 2 and are left
        // alone. A new view is not in the layout yet, so removing it does nothing, and it needs
        // show() because its parent may already be visible.
        if (!item || item->widget() != view) {
            m_groupsColumn->removeWidget(view);
            m_groupsColumn->insertWidget(int(i), view);
            view->show();
        }
    }

    // Kept for showHeadline(), so that method has to run after this one when the groups change.
    m_hasFeedback = !shown.isEmpty();
    m_groupsBox->setVisible(m_hasFeedback);
    m_emptyState->setVisible(!m_hasFeedback);
}

// Findings and confirmations share one set, as their IDs are unique across both. A queue item may
// have come from neither and then adds nothing.
QSet<QUuid> CritiqueTab::queuedRecords() const
{
    QSet<QUuid> queued;
    for (const DiscussionQueueItem *item : m_viewModel.discussionQueue()) {
        if (item->sourceFindingID())
            queued.insert(*item->sourceFindingID());
        if (item->sourceConfirmationID())
            queued.insert(*item->sourceConfirmationID());
    }
    return queued;
}

// A change to the queue affects how cards are marked, not which cards there are, so the groups are
// not rebuilt.
void CritiqueTab::refreshQueued()
{
    const QSet<QUuid> queued = queuedRecords();
    for (FeedbackGroupView *view : std::as_const(m_groups))
        view->setQueued(queued);
}

// Read from the layout, which has the order on screen; m_groups is there for finding a view by its
// ID.
QList<FeedbackGroupView *> CritiqueTab::groupViews() const
{
    QList<FeedbackGroupView *> list;
    for (int i = 0; i < m_groupsColumn->count(); ++i) {
        if (auto *view = qobject_cast<FeedbackGroupView *>(m_groupsColumn->itemAt(i)->widget()))
            list.append(view);
    }
    return list;
}

// Null when no group shown has a card for the record, which callers have to expect.
FeedbackCard *CritiqueTab::card(const QUuid &recordID) const
{
    for (FeedbackGroupView *view : std::as_const(m_groups)) {
        if (FeedbackCard *found = view->card(recordID))
            return found;
    }
    return nullptr;
}

// Reaches the views still in m_groups; showGroups() flushes a view itself before taking it out.
void CritiqueTab::flushNotes()
{
    for (FeedbackGroupView *view : std::as_const(m_groups))
        view->flushNotes();
}

} // namespace scrivet
