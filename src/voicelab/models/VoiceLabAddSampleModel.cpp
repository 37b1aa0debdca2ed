/*
 * Gathers what the writer enters for a new sample and hands it to the injected callback, which
 * answers with a failure or with nothing. Edits in the input card and in this model's own fields
 * surface through one changed signal. A press checks the length, settles the title, calls out,
 * then updates the refusal.
 */
#include "voicelab/models/VoiceLabAddSampleModel.h"

#include "core/Text.h"
#include "model/voice/VoiceSample.h"

namespace scrivet {

VoiceLabAddSampleModel::VoiceLabAddSampleModel(std::optional<Mode> initialMode, Add add, QObject *parent)
    : QObject(parent)
    , m_add(std::move(add))
    , m_input(minimumCharCount, maximumCharCount)
    , m_mode(initialMode)
{
    connect(&m_input, &VoiceSampleInputModel::changed, this, &VoiceLabAddSampleModel::changed);
}

void VoiceLabAddSampleModel::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit changed();
}

void VoiceLabAddSampleModel::setMode(std::optional<Mode> mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit changed();
}

QString VoiceLabAddSampleModel::sentTitle() const
{
    if (const QString trimmed = text::trimmed(m_title); !trimmed.isEmpty())
        return trimmed;
    return VoiceSample::titleFromFilename(m_input.sourceFilename()).value_or(QStringLiteral("Untitled sample"));
}

bool VoiceLabAddSampleModel::canAdd() const
{
    // Surrounding blanks don't count: 39 characters padded with spaces are refused, 40 are enough.
    return m_input.trimmedCount() >= minimumCharCount;
}

bool VoiceLabAddSampleModel::add()
{
    if (!canAdd())
        return false;
    const std::optional<VoiceSampleAddFailure> failure =
        m_add(m_input.text(), sentTitle(), m_mode, m_input.sourceFilename());
    // Assigned on success too, which clears an earlier refusal. message() is itself optional, so
    // the return value, not m_refusal, tells whether the add failed.
    m_refusal = failure ? failure->message() : std::nullopt;
    emit changed();
    return !failure;
}

const QList<std::optional<Mode>> &VoiceLabAddSampleModel::modeChoices()
{
    static const QList<std::optional<Mode>> choices{std::nullopt,        Mode::narrative, Mode::analytical,
                                                    Mode::transactional, Mode::artistic,  Mode::reflective};
    return choices;
}

} // namespace scrivet
