/*
 * Holds a single screen widget and swaps it whenever the router's choice changes. A screen's
 * callback asks the router for another screen, the router emits screenChanged, and rebuild puts
 * the widget from makeScreen in place of the old one. The callbacks never touch the widgets
 * themselves, so the router stays the one record of where the user is. Screens get the shared
 * workspace from the stored context.
 */
#include "voicelab/VoiceLabView.h"

#include "design/core/Palette.h"
#include "voicelab/VoiceLabAdmireView.h"
#include "voicelab/VoiceLabBlindTestView.h"
#include "voicelab/VoiceLabEntryView.h"
#include "voicelab/VoiceLabHunchView.h"
#include "voicelab/VoiceLabMirrorView.h"
#include "voicelab/VoiceLabPortraitView.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/VoiceLabTrayView.h"
#include "voicelab/VoiceSittingView.h"
#include "voicelab/models/VoiceLabRouterModel.h"
#include "voicelab/models/VoiceSittingModel.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

VoiceLabView::VoiceLabView(const ScreenContext &context, bool isOnboarding, QWidget *parent)
    : ScreenWidget(parent)
    , m_context(context)
    , m_model(std::make_unique<VoiceLabRouterModel>(context.workspace, context.clock, isOnboarding))
{
    setObjectName(isOnboarding ? QStringLiteral("voiceLabOnboarding") : QStringLiteral("voiceLab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(m_model.get(), &VoiceLabRouterModel::screenChanged, this, &VoiceLabView::rebuild);
    // The entry reads the voice data while it draws; the other screens
    // follow the data through their own models.
    connect(m_model.get(), &VoiceLabRouterModel::voiceChanged, this, [this] {
        // Only the entry is rebuilt. Doing the same to another screen would throw away its widgets
        // along with any half-finished input in them.
        if (m_model->screenOnView().kind == VoiceLabScreen::Kind::entry)
            rebuild();
    });
    // The first screen is made here, so one is in place before appeared() is called.
    rebuild();
}

VoiceLabView::~VoiceLabView() = default;

void VoiceLabView::appeared()
{
    m_model->appeared();
}

void VoiceLabView::rebuild()
{
    // The focus has to be read before the old screen is hidden, since hiding a widget takes the
    // keyboard away from it. On the first call m_screen is null and there is nothing to carry
    // over.
    const QWidget *focus = QApplication::focusWidget();
    const bool keyboardInScreen = m_screen && focus && m_screen->isAncestorOf(focus);
    if (m_screen) {
        // Deleted later: this may run inside a click of the old screen.
        m_screen->hide();
        // Taken out of the layout at once, or the old screen would still be an item there until
        // its deletion.
        layout()->removeWidget(m_screen);
        m_screen->deleteLater();
    }
    m_screen = makeScreen();
    layout()->addWidget(m_screen);
    // Shown before the focus is settled below, because a hidden widget cannot take the keyboard
    // straight away.
    m_screen->show();
    // The keyboard the old screen had goes to the new one, from where Tab
    // reaches its controls; a screen that places it itself keeps its choice.
    focus = QApplication::focusWidget();
    if (keyboardInScreen && (!focus || !m_screen->isAncestorOf(focus)))
        m_screen->setFocus(Qt::OtherFocusReason);
}

// Returns a new widget without a parent; adding it to the layout in rebuild gives it one. Each
// case builds its screen afresh, so nothing held only by a screen's widgets survives leaving it.
QWidget *VoiceLabView::makeScreen()
{
    using Kind = VoiceLabScreen::Kind;
    VoiceLabRouterModel *model = m_model.get();
    // Calling show(kind) only builds a callback. The navigation happens when the screen runs it.
    const auto show = [model](Kind kind) { return [model, kind] { model->show(VoiceLabScreen::of(kind)); }; };
    switch (m_model->screenOnView().kind) {
    case Kind::entry: {
        // These inputs are read once, as the entry is made, which is why a change of the voice
        // data has to rebuild it.
        VoiceLabEntryView::Inputs inputs{m_model->portrait(), m_model->sittingStarted(), m_model->nextStep(),
                                         VoiceLabRouterModel::previewAxes()};
        VoiceLabEntryView::Callbacks callbacks;
        callbacks.onSit = show(Kind::sitting);
        callbacks.onBringPages = show(Kind::tray);
        callbacks.onAdmire = show(Kind::admire);
        callbacks.onOpenPortrait = show(Kind::portrait);
        callbacks.onNextStep = [model](auto action) { model->handleNextStep(action); };
        // Skip and dismiss are set during onboarding only; otherwise both callbacks stay unset.
        if (m_model->isOnboarding()) {
            callbacks.onSkip = [model] { model->leaveOnboarding(); };
            callbacks.onDismiss = [model] { model->dismissIntroAndLeave(); };
        }
        return new VoiceLabEntryView(inputs, std::move(callbacks));
    }
    case Kind::tray: return new VoiceLabTrayView(m_context.workspace, m_context.fileChooser, show(Kind::entry));
    case Kind::admire: return new VoiceLabAdmireView(m_context.workspace, show(Kind::entry));
    // The starting step is worked out from the sitting saved in the workspace, so a sitting can be
    // taken up again.
    case Kind::sitting:
        return new VoiceSittingView(m_context.workspace,
                                    VoiceSittingModel::resumeStep(m_context.workspace.voice().voiceDecisions().sitting),
                                    show(Kind::portrait), show(Kind::entry));
    // Starts at the step the router names, or at pairs when it names none. Both callbacks lead to
    // the portrait, whose rewrite callback opens this kind at the paragraphs step.
    case Kind::sittingAt:
        return new VoiceSittingView(m_context.workspace, m_model->screenOnView().step.value_or(VoiceSittingStep::pairs),
                                    show(Kind::portrait), show(Kind::portrait));
    case Kind::portrait: {
        VoiceLabPortraitView::Callbacks callbacks;
        callbacks.onFinishSitting = [model] { model->finishSittingFromPortrait(); };
        callbacks.onBringPages = show(Kind::tray);
        callbacks.onBack = show(Kind::entry);
        callbacks.onRewriteParagraph = [model] {
            model->show(VoiceLabScreen::sittingAt(VoiceSittingStep::paragraphs));
        };
        callbacks.onAdmire = show(Kind::admire);
        callbacks.onBlindTest = show(Kind::blindTest);
        callbacks.onNextStep = [model](auto action) { model->handleNextStep(action); };
        return new VoiceLabPortraitView(m_context.workspace, m_context.clock, std::move(callbacks));
    }
    case Kind::hunch: return new VoiceLabHunchView(m_context.workspace, show(Kind::tray), show(Kind::portrait));
    // The finding is dereferenced unchecked, so whoever routes to the mirror must supply one with
    // the screen.
    case Kind::mirror:
        return new VoiceLabMirrorView(m_context.workspace, *m_model->screenOnView().finding, show(Kind::portrait),
                                      show(Kind::tray));
    // The way out is left to the router instead of being fixed to one screen here.
    case Kind::blindTest: return new VoiceLabBlindTestView(m_context.workspace, [model] { model->leaveBlindTest(); });
    }
    // Each case returns, so this is reached only by a kind the switch does not list. With no
    // default label, compilers that check enum switches can point out a newly added kind.
    return placeholder(QStringLiteral("Voice Lab"), QString(), QString());
}

QWidget *VoiceLabView::placeholder(const QString &eyebrow, const QString &heading, const QString &body)
{
    // A screen still to come: its name and a way back to the entry.
    auto *columns = new VoiceLabColumns;
    columns->setObjectName(QStringLiteral("voiceLabPlainPage"));
    QVBoxLayout *main = columns->main();
    main->setSpacing(14);
    auto *back = new VoiceLabLinkButton(QStringLiteral("← Voice Lab"));
    back->setObjectName(QStringLiteral("backToEntry"));
    VoiceLabRouterModel *model = m_model.get();
    connect(back, &QAbstractButton::clicked, this,
            [model] { model->show(VoiceLabScreen::of(VoiceLabScreen::Kind::entry)); });
    main->addWidget(back, 0, Qt::AlignLeft);
    main->addWidget(VoiceLabStyle::eyebrow(eyebrow));
    main->addWidget(VoiceLabStyle::heading(heading, 38));
    // An empty body gets no widget, which would otherwise still take up the column's spacing.
    if (!body.isEmpty())
        main->addWidget(VoiceLabStyle::body(body, 15));
    columns->finish();
    return columns;
}

// Paints the paper colour under the whole page, so a screen that fills no background of its own
// still sits on it.
void VoiceLabView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Palette::paper());
}

} // namespace scrivet
