/*
 * Lays out a spinner beside a line of quiet text, with that text also serving as the accessible
 * name of the whole widget.
 */
#include "papercheck/PendingLine.h"

#include "design/BusyIndicator.h"
#include "papercheck/PanelWidgets_p.h"

#include <QHBoxLayout>

namespace scrivet {

PendingLine::PendingLine(const QString &text, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pendingLine"));
    setAccessibleName(text);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *spinner = new BusyIndicator(this);
    spinner->setObjectName(QStringLiteral("pendingSpinner"));
    row->addWidget(spinner, 0, Qt::AlignVCenter);
    // Stretch 1 gives the text the spare width, so the spinner stays at the left.
    row->addWidget(detail::quietLine(text, this), 1, Qt::AlignVCenter);
}

} // namespace scrivet
