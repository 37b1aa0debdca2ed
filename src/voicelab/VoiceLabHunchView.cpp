/*
 * Shows the outcome of a sitting and rebuilds itself whenever the voice data changes. The
 * constructor draws once and then listens for the revision signal; a burst of signals is folded
 * into one `redraw` on the next turn of the event loop. Each `redraw` reads a fresh model, builds
 * a complete new set of columns and only then swaps it for the old one, so no widget has to be
 * updated in place.
 */
#include "voicelab/VoiceLabHunchView.h"

#include "design/core/Palette.h"
#include "model/voice/VoiceAxis.h"
#include "voicelab/VoiceAxisRow.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/VoicePortraitParts.h"
#include "voicelab/models/VoiceLabHunchModel.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace scrivet {

VoiceLabHunchView::VoiceLabHunchView(WorkspaceStore &workspace, std::function<void()> onBringDraft,
                                     std::function<void()> onPortrait, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_onBringDraft(std::move(onBringDraft))
    , m_onPortrait(std::move(onPortrait))
{
    setObjectName(QStringLiteral("voiceLabHunch"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&workspace.voice(), &WorkspaceVoice::voiceRevisionChanged, this, [this] {
        // Queued: the change may come from a click on this screen.
        if (m_pending)
            return;
        // Further signals return early until `redraw` clears the flag. The timer is bound to this
        // view, so a view destroyed in the meantime is not called.
        m_pending = true;
        QTimer::singleShot(0, this, &VoiceLabHunchView::redraw);
    });
    redraw();
}

void VoiceLabHunchView::redraw()
{
    // Cleared before the model is read, so a change that arrives from here on queues another
    // redraw.
    m_pending = false;
    const VoiceLabHunchModel hunch = VoiceLabHunchModel::read(m_workspace);
    auto *columns = new VoiceLabColumns;
    QVBoxLayout *main = columns->main();
    main->setSpacing(20);
    main->addWidget(VoiceLabStyle::eyebrow(QStringLiteral("The sitting is done")));
    main->addWidget(VoiceLabStyle::heading(hunch.heading(), 46));
    main->addWidget(VoiceLabStyle::body(hunch.body(), 18));
    if (hunch.hunch) {
        const PortraitBuilder::Gap &gap = *hunch.hunch;
        // The gap holds bare positions while the row takes whole marks, so each position is
        // wrapped in a mark that counts a single source.
        const auto pencil = [](double position) {
            PortraitBuilder::Mark mark;
            mark.position = position;
            mark.sourceCount = 1;
            mark.eligibleSourceCount = 1;
            return mark;
        };
        VoiceAxisRow::Inputs inputs;
        inputs.axis = gap.axis;
        inputs.write = pencil(gap.write);
        inputs.reach = pencil(gap.reach);
        inputs.verdict = VoiceVerdict::try_;
        // Gives no help text for the write mark, whichever mode is asked about.
        inputs.writeHelp = [](std::optional<Mode>) { return std::optional<QString>(); };
        inputs.y = 12;
        auto *row = new VoiceAxisRow(std::move(inputs));
        row->setMaximumWidth(560);
        main->addWidget(row);
        main->addWidget(VoiceLabStyle::aside(VoiceLabHunchModel::inPencil()));
    }
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(14);
    auto *draft = new VoiceLabPrimaryButton(QStringLiteral("Start a draft"));
    draft->setObjectName(QStringLiteral("startDraft"));
    // This button goes straight to the workspace; the next two run callbacks, and do nothing if
    // those are empty.
    connect(draft, &QAbstractButton::clicked, this, [this] { m_workspace.openNewDraftDesk(); });
    auto *bring = new VoiceLabSecondaryButton(QStringLiteral("Bring one I've already written"));
    connect(bring, &QAbstractButton::clicked, this, [this] {
        if (m_onBringDraft)
            m_onBringDraft();
    });
    auto *back = new VoiceLabLinkButton(QStringLiteral("Back to the portrait"));
    back->setObjectName(QStringLiteral("backToPortrait"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (m_onPortrait)
            m_onPortrait();
    });
    buttons->addWidget(draft, 0, Qt::AlignVCenter);
    buttons->addWidget(bring, 0, Qt::AlignVCenter);
    buttons->addWidget(back, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    main->addLayout(buttons);

    QVBoxLayout *margin = columns->margin();
    margin->setSpacing(14);
    margin->addWidget(VoiceLabStyle::eyebrow(hunch.marginEyebrow()));
    if (!hunch.hunch) {
        margin->addWidget(VoiceLabStyle::body(VoiceLabHunchModel::nothingMarginNote(), 13.5));
        margin->addStretch(1);
    } else {
        margin->addWidget(VoiceLabStyle::heading(axisDescription(hunch.hunch->axis), 22));
        margin->addWidget(VoiceLabStyle::body(VoiceLabHunchModel::oneThingAtATime(), 15));
        margin->addWidget(new VoicePortraitDivider);
        margin->addWidget(VoiceLabStyle::body(hunch.marginNote(), 13.5));
        margin->addSpacing(48);
        margin->addStretch(1);
        auto *leave = new VoiceLabLinkButton(QStringLiteral("Don't listen for this"));
        leave->setObjectName(QStringLiteral("dontListen"));
        // The gap is left before the portrait is opened, so the portrait is not shown with it
        // still active. If this changes the revision, the redraw waits for the event loop, and the
        // button is not replaced during its own click.
        connect(leave, &QAbstractButton::clicked, this, [this] {
            m_workspace.voice().leaveActiveGap();
            if (m_onPortrait)
                m_onPortrait();
        });
        margin->addWidget(leave, 0, Qt::AlignLeft);
    }
    // The margin already ends on its own stretch, with the leave link at the foot.
    main->addStretch(1);

    // Nothing to remove on the first draw. Later, clearing the parent takes the old columns off
    // the screen at once, while `deleteLater` keeps them alive until the event loop runs again.
    if (m_columns) {
        layout()->removeWidget(m_columns);
        m_columns->setParent(nullptr);
        m_columns->deleteLater();
    }
    m_columns = columns;
    layout()->addWidget(columns);
}

} // namespace scrivet
