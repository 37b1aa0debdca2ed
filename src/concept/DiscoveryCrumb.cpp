/*
 * The row is built once, and from then on refresh changes only texts and visibility. Signals from
 * the view model and the workspace all lead to that one method, which reads everything afresh, so
 * the widget keeps no copy of the state and the order of the signals does not matter.
 */
#include "concept/DiscoveryCrumb.h"

#include "concept/core/ConceptViewModel.h"
#include "design/StyledLabel.h"
#include "design/core/TextStyles.h"
#include "model/project/Project.h"
#include "shell/parts/CrumbAddPromptButton.h"
#include "shell/parts/RoomButton.h"
#include "shell/parts/RoomColors.h"
#include "workspace/WorkspaceStore.h"

#include <QHBoxLayout>

namespace scrivet {

using namespace detail;

// The view model is held by reference and must outlive the crumb; the workspace is used only while
// the row is built and connected.
DiscoveryCrumb::DiscoveryCrumb(ConceptViewModel &viewModel, WorkspaceStore &workspace, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("discoveryCrumb"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(40, 16, 40, 16);
    row->setSpacing(9);
    const TextStyle trail = TextStyles::sans(12);
    // The form, title and session labels start empty and get their words from refresh. The first
    // dot is a member because it hides together with the form, while the second one stays.
    m_form = styledLabel(QString(), trail, RoomColors::ink(0.55), false, this);
    m_form->setObjectName(QStringLiteral("crumbForm"));
    m_formDot = styledLabel(QStringLiteral("\u00b7"), TextStyles::sans(13), RoomColors::ink(0.4), false, this);
    m_title = styledLabel(QString(), trail, RoomColors::ink(0.55), false, this);
    m_title->setObjectName(QStringLiteral("crumbTitle"));
    row->addWidget(m_form);
    row->addWidget(m_formDot);
    row->addWidget(m_title);
    row->addWidget(styledLabel(QStringLiteral("\u00b7"), TextStyles::sans(13), RoomColors::ink(0.4), false, this));
    TextStyle discovery = TextStyles::sans(12, QFont::Medium);
    discovery.tracking = 0.4;
    row->addWidget(styledLabel(QStringLiteral("Discovery"), discovery, RoomColors::amber(), false, this));
    row->addWidget(new CrumbAddPromptButton(workspace, this));
    row->addStretch(1);

    RoomButton::Look resumeLook;
    resumeLook.style = TextStyles::sans(10, QFont::DemiBold);
    resumeLook.style.tracking = 1.2;
    resumeLook.text = RoomColors::amber();
    resumeLook.padding = {0, 4, 0, 4};
    resumeLook.symbol = Symbol::chevronRight;
    resumeLook.symbolSize = 9;
    resumeLook.symbolTrailing = true;
    resumeLook.spacing = 5;
    m_resume = new RoomButton(QStringLiteral("RESUME DRAFT"), resumeLook, this);
    m_resume->setObjectName(QStringLiteral("resumeDraft"));
    m_resume->setToolTip(QStringLiteral("Return to Composition \u2014 your draft is exactly where you left it"));
    // A click goes straight to the view model; the button hides or shows only when a later signal
    // brings refresh.
    connect(m_resume, &QAbstractButton::clicked, &m_viewModel, &ConceptViewModel::resumeDraft);
    row->addWidget(m_resume);
    row->addSpacing(16);
    TextStyle session = TextStyles::sans(11, QFont::DemiBold);
    session.tracking = 0.5;
    m_session = styledLabel(QString(), session, RoomColors::ink(0.5), false, this);
    m_session->setObjectName(QStringLiteral("sessionLine"));
    row->addWidget(m_session);

    // The braced list needs its signals to share one signature; a signal with other parameters
    // needs a connect of its own.
    for (auto signal : {&ConceptViewModel::visibleTurnsReloaded, &ConceptViewModel::stateChanged,
                        &ConceptViewModel::transitionChanged})
        connect(&m_viewModel, signal, this, &DiscoveryCrumb::refresh);
    connect(&workspace, &WorkspaceStore::activeProjectChanged, this, &DiscoveryCrumb::refresh);
    // Connecting does not replay earlier signals, so the first fill has to be asked for.
    refresh();
}

void DiscoveryCrumb::refresh()
{
    // Without a form the trail starts at the title: "Essay · Title · Discovery" becomes "Title ·
    // Discovery". A form that is present but empty would still show its dot.
    const std::optional<QString> form = m_viewModel.crumbFormWord();
    m_form->setText(form.value_or(QString()));
    m_form->setVisible(form.has_value());
    m_formDot->setVisible(form.has_value());
    m_title->setText(m_viewModel.pieceTitle());
    m_resume->setVisible(m_viewModel.resumeDraftAvailable());
    m_session->setText(m_viewModel.sessionLine());
}

} // namespace scrivet
