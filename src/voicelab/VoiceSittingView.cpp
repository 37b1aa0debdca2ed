/*
 * Frames the sitting: a row of step buttons, with links to the portrait and out, above the widget
 * of the current step. The buttons only call the model; its stepChanged signal runs showStep(),
 * which marks the current button, swaps the old step widget for one from makeStep() and decides
 * where keyboard focus goes. A step reports its end to the model through a callback, so the swap
 * stays in one place. The old widget outlives the swap until the event loop deletes it.
 */
#include "voicelab/VoiceSittingView.h"

#include "design/FocusRing.h"
#include "design/PaintedButton.h"
#include "design/core/Palette.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/VoiceSittingPairsStep.h"
#include "voicelab/VoiceSittingParagraphsStep.h"
#include "voicelab/VoiceSittingRefusalsStep.h"
#include "voicelab/VoiceSittingSmallPageStep.h"
#include "voicelab/models/VoiceSittingModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace scrivet {

// A label of the progress row: ink and semibold while current, and then
// marked selected for assistive technology. A little room around the label
// keeps the focus ring off the text; the row's spacing gives it back.
class VoiceSittingStepButton final : public PaintedButton {
public:
    static constexpr int room = 3;

    explicit VoiceSittingStepButton(const QString &title, double size = 13.5)
        : PaintedButton(title, QMarginsF(room, 2, room, 2), nullptr)
        , m_size(size)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setCurrent(false);
    }

    void setCurrent(bool current)
    {
        setChecked(current);
        setFont(VoiceLabStyle::sans(m_size, current ? QFont::DemiBold : QFont::Normal).font());
        // Semibold is wider than normal, so the row must lay the button out again.
        updateGeometry();
        update();
    }

protected:
    // The model decides the current step: a click must not move the mark on its own, even when the
    // model stays where it is.
    void nextCheckState() override { }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font());
        QColor color = isChecked() ? Palette::ink() : Palette::inkSecondary();
        if (!isChecked() && isHovering())
            color = Palette::ink();
        painter.setPen(color);
        painter.drawText(labelRect(), Qt::AlignLeft | Qt::AlignVCenter, text());
        paintFocusRing(painter, *this, QRectF(rect()), 3);
    }

private:
    double m_size;
};

namespace {

// The progress row's ground: a rule along its bottom edge.
class ProgressRow final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), Palette::hairline());
    }
};

} // namespace

VoiceSittingView::VoiceSittingView(WorkspaceStore &workspace, VoiceSittingStep step, std::function<void()> onFinished,
                                   std::function<void()> onLeave, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_model(std::make_unique<VoiceSittingModel>(workspace, step, std::move(onFinished), std::move(onLeave)))
{
    setObjectName(QStringLiteral("voiceSitting"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    auto *progress = new ProgressRow;
    progress->setObjectName(QStringLiteral("sittingProgress"));
    auto *row = new QHBoxLayout(progress);
    const int room = VoiceSittingStepButton::room;
    // The room is taken back from the edges and the gaps: 45 + 3 puts the first label at 48, and 3
    // + 14 + 3 leaves 20 between labels.
    row->setContentsMargins(48 - room, 14 - 2, 48 - room, 14 - 2);
    row->setSpacing(20 - 2 * room);
    VoiceSittingModel *model = m_model.get();
    for (VoiceSittingStep listed : VoiceSittingModel::listedSteps()) {
        auto *button = new VoiceSittingStepButton(VoiceSittingModel::stepTitle(listed));
        button->setObjectName(QStringLiteral("sittingStep%1").arg(int(listed)));
        connect(button, &QAbstractButton::clicked, model, [model, listed] { model->selectStep(listed); });
        row->addWidget(button, 0, Qt::AlignVCenter);
        // Only listed steps go in, so showStep() never marks the portrait and leave links as
        // current.
        m_stepButtons.emplace_back(listed, button);
    }
    auto *portrait = new VoiceSittingStepButton(VoiceSittingModel::portraitLinkTitle());
    // Not checkable, so it is presented as a plain button and painted in the secondary ink unless
    // hovered.
    portrait->setCheckable(false);
    portrait->setObjectName(QStringLiteral("sittingPortrait"));
    connect(portrait, &QAbstractButton::clicked, model, &VoiceSittingModel::openPortrait);
    row->addWidget(portrait, 0, Qt::AlignVCenter);
    row->addStretch(1);
    auto *leave = new VoiceSittingStepButton(VoiceSittingModel::leaveLinkTitle(), 12.5);
    leave->setCheckable(false);
    leave->setObjectName(QStringLiteral("sittingLeave"));
    leave->setAccessibleName(VoiceSittingModel::leaveAccessibleName());
    connect(leave, &QAbstractButton::clicked, model, &VoiceSittingModel::leave);
    row->addWidget(leave, 0, Qt::AlignVCenter);
    m_layout->addWidget(progress);

    connect(model, &VoiceSittingModel::stepChanged, this, &VoiceSittingView::showStep);
    showStep();
}

VoiceSittingView::~VoiceSittingView() = default;

void VoiceSittingView::showStep()
{
    for (const auto &[listed, button] : m_stepButtons)
        button->setCurrent(m_model->isCurrent(listed));
    // Read before hide(), which moves focus out of the step being left. Focus elsewhere in this
    // view, such as on a progress button, stays where it is; otherwise the new step takes it.
    const QWidget *focused = QApplication::focusWidget();
    const bool focusInStep = m_step && focused && m_step->isAncestorOf(focused);
    if (m_step) {
        // Deleted later: this runs inside a click of the step being left.
        m_step->hide();
        m_layout->removeWidget(m_step);
        m_step->deleteLater();
    }
    m_step = makeStep();
    m_layout->addWidget(m_step, 1);
    m_step->show();
    // The keyboard follows the writer into the new step rather than falling
    // back to the top of the window.
    if (!focusInStep && focused && isAncestorOf(focused))
        return;
    if (isVisible())
        focusStep();
    else
        // Not yet in its window, whose focus a reparenting would clear.
        QTimer::singleShot(0, this, [step = m_step] {
            // Runs only while the view lives, as the view is the timer's context. A step hidden
            // since then is passed over.
            if (step && step->isVisible())
                if (auto *view = qobject_cast<VoiceSittingView *>(step->parentWidget()))
                    view->focusStep();
        });
}

void VoiceSittingView::focusStep()
{
    // A step may name its own starting point through a proxy, as the small page does with its
    // editor.
    if (QWidget *proxy = m_step->focusProxy()) {
        proxy->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The focus chain is a ring through the window, so the walk ends on coming back to the step.
    // If no widget qualifies, focus stays as it was.
    for (QWidget *widget = m_step->nextInFocusChain(); widget && widget != m_step;
         widget = widget->nextInFocusChain()) {
        // Scroll areas that skipVoiceSittingScrollers() took out of the Tab order fail the policy
        // test, so a control is reached instead.
        if (m_step->isAncestorOf(widget) && widget->isVisibleTo(m_step) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

QWidget *VoiceSittingView::makeStep()
{
    VoiceSittingModel *model = m_model.get();
    // Captures the pointer by value, since a step can call this long after makeStep() has
    // returned.
    const auto done = [model] { model->stepDone(); };
    switch (m_model->step()) {
    case VoiceSittingStep::pairs:
        return new VoiceSittingPairsStep(m_workspace, VoiceSittingContent::pairs(), false, done);
    case VoiceSittingStep::paragraphs: return new VoiceSittingParagraphsStep(m_workspace, done);
    case VoiceSittingStep::smallPage: return new VoiceSittingSmallPageStep(m_workspace, done);
    // The same class as for the first pairs, fed with the pairs the model holds in reserve.
    case VoiceSittingStep::reserve: return new VoiceSittingPairsStep(m_workspace, m_model->reservePairs(), true, done);
    case VoiceSittingStep::refusals: return new VoiceSittingRefusalsStep(m_workspace, done);
    }
    // A value outside the cases still yields a widget, as showStep() uses the result without a
    // null check.
    return new QWidget;
}

} // namespace scrivet
