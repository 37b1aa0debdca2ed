/*
 * Feeds the rubric view from the active project and the view model, and keeps it up to date.
 * inputs() gathers everything the view shows; the constructor passes it in once, and refresh()
 * gathers it afresh when one of a few view model fields changes. In the other direction, the
 * handlers carry the view's requests back to the view model.
 */
#include "composition/MarginBriefTab.h"

#include "brief/core/BriefWording.h"
#include "brief/engine/ProjectBriefLookups.h"
#include "composition/DiscoveryTab.h"
#include "composition/core/CompositionMargin_p.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/MarginBriefTabText.h"
#include "model/brief/BriefDocument.h"
#include "model/project/Project.h"

#include <QPointer>
#include <QVBoxLayout>

namespace scrivet {

MarginBriefTab::MarginBriefTab(CompositionViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("marginBriefTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The handlers are kept by the rubric view and may be called after the view model is gone; the
    // guarded pointer then turns them into no-ops, and discovery returns null.
    QPointer<CompositionViewModel> model(&viewModel);
    RubricMarginTab::Handlers handlers;
    handlers.selectParagraph = [model](int index) {
        if (model)
            MarginBriefTabText::selectParagraph(*model, index);
    };
    handlers.openSheet = [model](const std::optional<QUuid> &documentID) {
        if (model)
            MarginBriefTabText::openSheet(*model, documentID);
    };
    handlers.discovery = [model]() -> QWidget * { return model ? DiscoveryTab::transcript(*model) : nullptr; };
    m_rubric = new RubricMarginTab(inputs(detail::activeProjectOf(viewModel), viewModel), std::move(handlers), this);
    // Some of the rubric view's lines ask for more than the margin's width
    // (a long scale of levels); the view takes the margin's width and those
    // lines are cut at its edge rather than pushing the whole tab past it.
    m_rubric->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_rubric);

    connect(&viewModel, &CompositionViewModel::changed, this, [this](CompositionViewModel::Field field) {
        using Field = CompositionViewModel::Field;
        // Only fields that inputs() depends on lead to a refresh, so a new input taken from the
        // view model needs its field listed here.
        switch (field) {
        case Field::paperCheck:
        case Field::discoveryTurns:
        case Field::critiqueFindings: refresh(); break;
        // This field changes both when the sheet opens and when it closes; only closing reads
        // everything again.
        case Field::briefSheetPresented:
            // The sheet may have added, removed or re-read documents.
            if (!m_viewModel.briefSheetPresented())
                refresh();
            break;
        default: break;
        }
    });
}

RubricMarginTab::Inputs MarginBriefTab::inputs(const Project *project, const CompositionViewModel &viewModel)
{
    RubricMarginTab::Inputs in;
    in.paperCheck = viewModel.paperCheck();
    in.discoveryTurnCount = viewModel.discoveryTurns().size();
    // The paper check and the turn count come from the view model and are given even without a
    // project; the rest needs one.
    if (!project)
        return in;
    in.name = briefLookups::briefKindLabel(*project);
    in.standing = briefLookups::rubricStanding(*project);
    in.checklist = BriefDocument::mergedChecklist(*project);
    // Without an audit, both audit fields keep their defaults.
    if (const std::optional<briefLookups::LatestAudit> latest = briefLookups::latestRequirementsAudit(*project)) {
        in.audit = latest->audit;
        in.auditIsCurrent = latest->isCurrent;
    }
    for (const BriefDocument *document : briefWording::sortedDocuments(*project))
        in.documents.push_back(
            {document->id(), document->role(), document->title(), briefWording::sizeLine(*document)});
    return in;
}

// The active project is looked up on each call rather than kept, so a change of project is picked
// up here.
void MarginBriefTab::refresh()
{
    m_rubric->setInputs(inputs(detail::activeProjectOf(m_viewModel), m_viewModel));
}

} // namespace scrivet
