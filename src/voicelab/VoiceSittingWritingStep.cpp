/*
 * Lays out the shared frame of a writing step in a fixed order: beginColumns(), the step's own
 * widgets, then finishColumns().
 */
#include "voicelab/VoiceSittingWritingStep.h"

#include "voicelab/VoiceLabStyle.h"

#include <QVBoxLayout>

namespace scrivet {

VoiceSittingWritingStep::VoiceSittingWritingStep(QWidget *parent) : QWidget(parent)
{
}

VoiceSittingWritingStep::~VoiceSittingWritingStep() = default;

VoiceLabColumns *VoiceSittingWritingStep::beginColumns(const QString &name, const QString &heading, const QString &lede)
{
    setObjectName(name);
    auto *columns = VoiceLabColumns::fill(this, 14);
    columns->main()->addWidget(VoiceLabStyle::heading(heading, 38));
    columns->main()->addWidget(VoiceLabStyle::body(lede, 15));
    return columns;
}

void VoiceSittingWritingStep::finishColumns(VoiceLabColumns *columns)
{
    m_margin = std::make_unique<VoiceSittingMargin>(columns->margin());
    columns->finish();
    skipVoiceSittingScrollers(columns);
}

// Both buttons start out null and are not created here, so the step must set them before this
// call. The keep button's enabled state is set even while it is hidden.
void VoiceSittingWritingStep::showKeepOrOnward(bool onward, bool canKeep)
{
    m_onward->setVisible(onward);
    m_keep->setVisible(!onward);
    m_keep->setEnabled(canKeep);
}

} // namespace scrivet
