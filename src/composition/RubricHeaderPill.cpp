/*
 * Feeds one clickable label from a summary worked out of the rubric's standing and the title. Both
 * setters store their input and then go through refresh, which rewrites the whole label from the
 * stored state, so they can be called in either order. A click changes nothing here: it emits the
 * opposite of the current flag, and the pill turns only when setExpanded is called in answer.
 */
#include "composition/RubricHeaderPill.h"

#include "composition/HeaderPillLabel.h"
#include "design/Transitions.h"

#include <QHBoxLayout>

namespace scrivet {

RubricHeaderPill::RubricHeaderPill(QWidget *parent) : QWidget(parent), m_label(new HeaderPillLabel(this))
{
    setObjectName(QStringLiteral("rubricPill"));
    m_label->setObjectName(QStringLiteral("rubricPillButton"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_label);
    connect(m_label, &QAbstractButton::clicked, this, [this] { emit expandRequested(!m_expanded); });
}

void RubricHeaderPill::setStanding(const RubricStanding &standing, const QString &title)
{
    m_summary = RubricPillSummary::of(standing, title);
    m_title = title;
    refresh();
}

void RubricHeaderPill::setExpanded(bool expanded)
{
    // An unchanged flag stops here, so the transition plays only on a real change.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    refresh();
    // The label changes between the summary and the title with the toggle's
    // 0.18 s ease-out.
    transitions::reappear(m_label, 180, QEasingCurve::OutCubic);
}

void RubricHeaderPill::refresh()
{
    QList<HeaderPillSegment> segments;
    for (const RubricPillSummary::Segment &segment : m_summary.segments)
        segments.append(HeaderPillSegment{segment.text, segment.isWarning});
    m_label->setSegments(segments);
    m_label->setOpen(m_expanded);
    m_label->setOpenTitle(m_title);
    m_label->setToolTip(m_summary.toolTipWhen(m_expanded, m_title));
    m_label->setAccessibleName(m_summary.accessibilityLabel());
    m_label->setAccessibleDescription(RubricPillSummary::accessibilityHint(m_expanded));
    // New text can need a different width, so the layout has to ask for the size again.
    updateGeometry();
}

} // namespace scrivet
