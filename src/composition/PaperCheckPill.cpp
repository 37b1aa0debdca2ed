/*
 * Shows a paper's check as a short label and opens the full result in a popover. The view model
 * holds the result; refresh() turns it into label segments and copies it to the panel model, which
 * lives as long as the pill and serves each panel opened. A new result refreshes at once, while
 * typing goes through a timer. Being shown without a result, or being clicked, asks the view model
 * for a new check.
 */
#include "composition/PaperCheckPill.h"

#include "composition/CompositionLook_p.h"
#include "composition/HeaderPillLabel.h"
#include "composition/HeaderPillPopover_p.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/HeaderPillText.h"
#include "design/Popover.h"
#include "papercheck/PaperCheckPanel.h"
#include "papercheck/panel/PaperCheckPanelModel.h"
#include "word/markdown/DocxMarkdown.h"

#include <QHBoxLayout>

namespace scrivet {

using namespace detail;

PaperCheckPill::PaperCheckPill(CompositionViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_label(new HeaderPillLabel(this))
    , m_panelModel(new PaperCheckPanelModel(this))
{
    setObjectName(QStringLiteral("paperCheckPill"));
    m_label->setObjectName(QStringLiteral("paperCheckPillButton"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_label);
    connect(m_label, &QAbstractButton::clicked, this, &PaperCheckPill::openCheck);
    // The popover closes before the highlight is requested, and the QPointer is null if it has
    // already been deleted.
    connect(m_panelModel, &PaperCheckPanelModel::paragraphSelected, this, [this](int paragraph) {
        if (m_popover)
            m_popover->close();
        m_viewModel.highlightParagraph(paragraph, std::nullopt, false);
    });
    connect(&m_viewModel, &CompositionViewModel::changed, this, [this](CompositionViewModel::Field field) {
        using Field = CompositionViewModel::Field;
        // A result is shown at once. Each edit restarts the 150 ms timer, so edits at 0, 100 and
        // 200 ms lead to one refresh at about 350 ms.
        if (field == Field::paperCheck)
            refresh();
        else if (field == Field::editorBuffer)
            m_typingPause.start();
    });
    m_typingPause.setSingleShot(true);
    m_typingPause.setInterval(150);
    connect(&m_typingPause, &QTimer::timeout, this, &PaperCheckPill::refresh);
    refresh();
}

void PaperCheckPill::refresh()
{
    const std::optional<PaperCheck::Result> &check = m_viewModel.paperCheck();
    // Words are counted here only while there is no result; otherwise the count is skipped and 0
    // is passed along with the check.
    const qint64 count = check ? 0 : DocxMarkdown::wordCount(m_viewModel.editorBuffer(), true, true);
    const PaperCheckPillSummary summary = PaperCheckPillSummary::of(check, count, m_viewModel.effectiveWordLimit());
    m_label->setSegments(summary.segments);
    m_label->setToolTip(summary.toolTip);
    m_label->setAccessibleName(QStringLiteral("Paper check: ") + headerPillPlainText(summary.segments));
    // Without a result the panel model keeps the last one it was given, so openCheck() looks at
    // the view model before it builds a panel.
    if (check)
        m_panelModel->setCheck(*check);
}

void PaperCheckPill::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // An existing result is kept when the pill is shown again; only a missing one is asked for.
    if (!m_viewModel.paperCheck())
        m_viewModel.refreshPaperCheck();
}

void PaperCheckPill::openCheck()
{
    // The check is rerun before the test for an open popover, so a click while it is open renews
    // the result and leaves the popover in place.
    m_viewModel.refreshPaperCheck();
    if (showingCheck())
        return;
    // Called directly so that the panel model and label are up to date before the panel is built,
    // whether or not the rerun sent a change signal.
    refresh();
    QWidget *inner;
    if (m_viewModel.paperCheck()) {
        inner = new PaperCheckPanel(m_panelModel);
    } else {
        inner = roomLook::label(QStringLiteral("The check runs once the paper has text."),
                                roomLook::italic(roomLook::pontano(12)), roomLook::ink(0.45), true);
    }
    inner->setContentsMargins(18, 18, 18, 18);
    // As tall as the panel, up to a height beyond which it scrolls.
    QWidget *content = headerPillPopover::card(inner, 620);
    m_popover = headerPillPopover::popUp(content, m_label, this, QStringLiteral("paperCheckPopover"));
}

bool PaperCheckPill::showingCheck() const
{
    return m_popover && m_popover->isVisible();
}

Popover *PaperCheckPill::popover() const
{
    return m_popover;
}

} // namespace scrivet
