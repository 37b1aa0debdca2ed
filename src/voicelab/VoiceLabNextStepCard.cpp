/*
 * Builds a small card from a proposed step and paints its frame. The constructor lays everything
 * out once, top to bottom, and keeps no pointer to the step, so showing another step takes a new
 * card. A click on an action button goes straight to the caller's function with that button's
 * action. Compactness changes the sizes and the eyebrow's wording, not which parts appear.
 */
#include "voicelab/VoiceLabNextStepCard.h"

#include "design/BusyIndicator.h"
#include "design/core/Palette.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/core/VoiceLabPresentation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

VoiceLabNextStepCard::VoiceLabNextStepCard(const VoiceLabPresentation::NextStep &step, bool compact, bool showsEyebrow,
                                           Perform perform, QWidget *parent)
    : QWidget(parent)
{
    using Stage = VoiceLabPresentation::NextStep::Stage;
    setObjectName(QStringLiteral("voiceLabNextStepCard"));
    setAccessibleName(step.headline);
    const int padding = compact ? 14 : 20;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(8);

    if (showsEyebrow) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        // The spinner belongs to the eyebrow row, so a card without an eyebrow shows none, even
        // while the portrait is being read.
        if (step.stage == Stage::readingPortrait) {
            auto *spinner = new BusyIndicator(nullptr, 12, Palette::inkMuted());
            spinner->setObjectName(QStringLiteral("nextStepSpinner"));
            row->addWidget(spinner);
        }
        row->addWidget(
            VoiceLabStyle::eyebrow(compact ? QStringLiteral("Voice Lab") : QStringLiteral("Your next step")));
        row->addStretch(1);
        column->addLayout(row);
    }
    auto *headline = new VoiceLabText(step.headline, VoiceLabStyle::serif(compact ? 17 : 20), Palette::ink());
    headline->setObjectName(QStringLiteral("nextStepHeadline"));
    column->addWidget(headline);
    auto *detail = new VoiceLabText(step.detail, VoiceLabStyle::sans(compact ? 13 : 13.5), Palette::inkSecondary());
    detail->setObjectName(QStringLiteral("nextStepDetail"));
    column->addWidget(detail);

    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(0, 2, 0, 0);
    actions->setSpacing(14);
    for (qsizetype i = 0; i < step.actions.size(); ++i) {
        const auto action = step.actions.at(i);
        const QString text = VoiceLabPresentation::actionText(action, step.stage);
        QAbstractButton *button = nullptr;
        // Position alone decides the look: the first action in the list gets the arrow button. An
        // empty list leaves a row without buttons.
        if (i == 0) {
            button = new VoiceLabPlainButton(text + QStringLiteral(" →"), VoiceLabStyle::sans(13.5, QFont::DemiBold),
                                             Palette::ink());
            // The spoken name leaves out the arrow that the visible text carries.
            button->setAccessibleName(text);
        } else {
            button = new VoiceLabLinkButton(text);
        }
        button->setObjectName(QStringLiteral("nextStepAction%1").arg(i));
        // The function and the action are copied into the handler, because both outlive this
        // constructor only as copies.
        connect(button, &QAbstractButton::clicked, this, [perform, action] { perform(action); });
        actions->addWidget(button);
    }
    actions->addStretch(1);
    column->addLayout(actions);
}

void VoiceLabNextStepCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.setBrush(Palette::surface());
    // A 1 px pen straddles its path, so the half pixel inset keeps the whole line inside the
    // widget and crisp.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

} // namespace scrivet
