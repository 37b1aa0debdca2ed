/*
 * Builds a legend label by wrapping the caller's icon and a title in a new widget, which becomes
 * the parent of both.
 */
#include "voicelab/VoiceLegendLabelStyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace scrivet {

QWidget *VoiceLegendLabelStyle::label(QWidget *icon, const QString &title)
{
    auto *label = new QWidget;
    label->setObjectName(QStringLiteral("legendLabel"));
    auto *row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *text = new QLabel(title);
    // Without this, QLabel would guess the format and could read a title as rich text.
    text->setTextFormat(Qt::PlainText);
    row->addWidget(text, 0, Qt::AlignVCenter);
    return label;
}

} // namespace scrivet
