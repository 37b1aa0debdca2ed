/*
 * Holds the rules for picking, describing and swapping the reader of a critique, with
 * CritiqueViewModel's recipient as the one shared state. The picker writes its choice straight
 * there, while the wizard collects four answers and hands a finished reader to its callback. The
 * change sheet also works on that shared recipient: it takes a snapshot on appearing, lets the
 * picker edit freely, and puts the snapshot back on disappearing unless a reading was started.
 * Readers are compared for that sheet by the text they produce for the prompt, not field by field.
 */
#include "critique/core/RecipientChoice.h"

#include "core/Text.h"
#include "critique/core/CritiqueViewModel.h"

namespace scrivet {

namespace {

// Makes a missing answer and one of only spaces the same thing, so later code has a single test
// for "not answered".
std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

// --- Picker.

RecipientPickerModel::Shows RecipientPickerModel::shows() const
{
    const std::optional<Recipient> &recipient = m_viewModel.recipient();
    // The tab matters only when no reader is held or the held one is being edited. If another
    // reader is chosen during an edit, the two no longer match and the row is shown.
    if (recipient && !(m_editing && *m_editing == *recipient))
        return Shows::selectedRow;
    return m_mode == Mode::custom ? Shows::wizard : Shows::archetypeGrid;
}

void RecipientPickerModel::selectArchetype(const RecipientArchetype &archetype)
{
    m_viewModel.setRecipient(archetype.recipient());
}

void RecipientPickerModel::clear()
{
    m_viewModel.setRecipient(std::nullopt);
}

void RecipientPickerModel::edit(const Recipient &recipient)
{
    // The view model is left untouched, so the wizard appears only if this reader equals the one
    // it holds, or it holds none.
    m_editing = recipient;
    m_mode = Mode::custom;
}

void RecipientPickerModel::complete(const Recipient &finished)
{
    // Without this reset, finishing with unchanged answers would leave m_editing equal to the held
    // reader, and shows() would stay on the wizard.
    m_editing.reset();
    m_viewModel.setRecipient(finished);
}

QString RecipientPickerModel::wizardIdentity() const
{
    if (!m_editing)
        return QStringLiteral("new");
    return QStringLiteral("edit-") + m_editing->promptContext().value_or(QString());
}

bool RecipientPickerModel::offersEdit(const Recipient &recipient)
{
    return recipient.kind == Recipient::Kind::custom;
}

std::optional<QString> RecipientPickerModel::detailLine(const Recipient &recipient)
{
    if (recipient.kind == Recipient::Kind::custom) {
        // The order sets the priority. The relationship is not among these fields, so a person
        // described by relationship alone has no detail line.
        for (const std::optional<QString> &field :
             {recipient.caresAbout, recipient.priorContext, recipient.communicationPreferences}) {
            if (std::optional<QString> text = trimmedOrNone(field))
                return text;
        }
        return std::nullopt;
    }
    std::optional<QString> conditioning = trimmedOrNone(recipient.archetypeConditioning);
    if (conditioning)
        return text::truncated(*conditioning, 140);
    return conditioning;
}

// --- Wizard.

const QList<RecipientWizardModel::StepSpec> &RecipientWizardModel::specs()
{
    // A question's position is its index in m_answers and decides its Recipient field in prefill()
    // and built(). Reordering or adding questions means changing those two, the array size and the
    // bounds of answer() and setAnswer() together.
    static const QList<StepSpec> steps{
        {QStringLiteral("Who is this person to you?"),
         QStringLiteral("my thesis advisor, the hiring manager at Figma, my younger brother\u2026")},
        {QStringLiteral("What's the history between you?"),
         QStringLiteral("what they already know, past conversations, standing expectations\u2026")},
        {QStringLiteral("What does this reader care about most?"),
         QStringLiteral("what wins them over, what they're skeptical of, what they'll skim past\u2026")},
        {QStringLiteral("How do they like to be communicated with?"),
         QStringLiteral("direct or warm, formal or casual, brief or thorough\u2026")},
    };
    return steps;
}

RecipientWizardModel::RecipientWizardModel(std::optional<QString> prefillRelationship, std::optional<Recipient> initial,
                                           std::function<void(const Recipient &)> onComplete)
    : m_prefill(std::move(prefillRelationship))
    , m_initial(std::move(initial))
    , m_onComplete(std::move(onComplete))
{
}

QString RecipientWizardModel::progressText() const
{
    return QStringLiteral("Step %1 of %2").arg(QString::number(m_step + 1), QString::number(stepCount()));
}

QString RecipientWizardModel::skipLabel() const
{
    return isLastStep() ? QStringLiteral("Skip") : QStringLiteral("Skip this");
}

QString RecipientWizardModel::nextLabel() const
{
    return isLastStep() ? QStringLiteral("Done") : QStringLiteral("Next");
}

QString RecipientWizardModel::answer(int step) const
{
    return step >= 0 && step < 4 ? m_answers[step] : QString();
}

void RecipientWizardModel::setAnswer(int step, const QString &text)
{
    if (step >= 0 && step < 4)
        m_answers[step] = text;
}

void RecipientWizardModel::prefill()
{
    // A repeated call must not overwrite what the writer has typed since the first one.
    if (m_didPrefill)
        return;
    m_didPrefill = true;
    if (m_initial) {
        m_answers[0] = m_initial->relationship.value_or(QString());
        m_answers[1] = m_initial->priorContext.value_or(QString());
        m_answers[2] = m_initial->caresAbout.value_or(QString());
        m_answers[3] = m_initial->communicationPreferences.value_or(QString());
    }
    // The suggestion only fills a gap: an edited person with relationship "my advisor" keeps it,
    // and one without gets the suggested text.
    if (m_prefill && m_answers[0].isEmpty())
        m_answers[0] = *m_prefill;
}

Recipient RecipientWizardModel::built() const
{
    Recipient recipient;
    recipient.kind = Recipient::Kind::custom;
    recipient.relationship = trimmedOrNone(m_answers[0]);
    recipient.priorContext = trimmedOrNone(m_answers[1]);
    recipient.caresAbout = trimmedOrNone(m_answers[2]);
    recipient.communicationPreferences = trimmedOrNone(m_answers[3]);
    return recipient;
}

bool RecipientWizardModel::advance()
{
    // Steps before the last move on without looking at the answer, which is why Next and Skip can
    // share this method.
    if (!isLastStep()) {
        ++m_step;
        return false;
    }
    const Recipient recipient = built();
    // With no answers there is no reader text, so the wizard stays on its last step and the
    // callback does not run.
    if (!recipient.promptContext())
        return false;
    if (m_onComplete)
        m_onComplete(recipient);
    return true;
}

void RecipientWizardModel::back()
{
    if (m_step > 0)
        --m_step;
}

// --- Change recipient.

ChangeRecipientModel::ChangeRecipientModel(CritiqueViewModel &viewModel, std::optional<Recipient> currentRecipient)
    : m_viewModel(viewModel)
    , m_current(std::move(currentRecipient))
{
}

void ChangeRecipientModel::appear()
{
    // A second snapshot would record the picker's own edits as the state to return to.
    if (m_appeared)
        return;
    m_appeared = true;
    m_snapshot = m_viewModel.recipient();
    if (m_current && m_current->promptContext())
        m_viewModel.setRecipient(m_current);
}

bool ChangeRecipientModel::readersDiffer(const std::optional<Recipient> &reading,
                                         const std::optional<Recipient> &picked)
{
    // Two readers whose fields differ but whose prompt text is equal count as the same, as do no
    // reader and one without text.
    const std::optional<QString> a = reading ? reading->promptContext() : std::nullopt;
    const std::optional<QString> b = picked ? picked->promptContext() : std::nullopt;
    return a != b;
}

bool ChangeRecipientModel::canApply() const
{
    return readersDiffer(m_current, m_viewModel.recipient()) && m_viewModel.canStartReading();
}

bool ChangeRecipientModel::apply()
{
    if (!canApply())
        return false;
    // Set before the reading starts, so a disappear() that arrives during the call already keeps
    // the picked reader.
    m_didApply = true;
    m_viewModel.startReading(false, std::nullopt);
    return true;
}

void ChangeRecipientModel::disappear()
{
    // Without appear() there is no snapshot, and restoring the empty one would clear the
    // recipient.
    if (!m_appeared || m_didApply)
        return;
    m_viewModel.setRecipient(m_snapshot);
}

} // namespace scrivet
