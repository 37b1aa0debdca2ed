#pragma once

#include "critique/core/RecipientArchetype.h"
#include "model/critique/Recipient.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace scrivet {

class CritiqueViewModel;

// The recipient picker's own state and rules, without widgets. The chosen
// reader is the view model's `recipient`; the picker keeps only its tab and
// the described person being edited.
//
// A reader being edited stays the view model's reader until the wizard
// completes: a reading started meanwhile still reads as them, and leaving
// the wizard unfinished loses nothing. While `editing` names the reader
// still held, the picker shows the wizard rather than the reader's row.
class RecipientPickerModel {
public:
    enum class Mode { archetype, custom };
    enum class Shows { selectedRow, archetypeGrid, wizard };

    explicit RecipientPickerModel(CritiqueViewModel &viewModel) : m_viewModel(viewModel) { }

    Mode mode() const { return m_mode; }
    void setMode(Mode mode) { m_mode = mode; }
    const std::optional<Recipient> &editing() const { return m_editing; }
    Shows shows() const;

    void selectArchetype(const RecipientArchetype &archetype);
    // "Change": the reader goes; the tab and the edited person stay.
    void clear();
    // "Edit" on a described person: the wizard opens on their answers.
    void edit(const Recipient &recipient);
    void complete(const Recipient &finished);

    // "new", or "edit-" and the edited reader's reader text.
    QString wizardIdentity() const;
    // Whether the selected row offers "Edit" (described persons only).
    static bool offersEdit(const Recipient &recipient);
    // The row's second line: a described person's first answered concern,
    // context or preference; an archetype's conditioning cut at 140
    // characters with "…".
    static std::optional<QString> detailLine(const Recipient &recipient);

private:
    CritiqueViewModel &m_viewModel;
    Mode m_mode = Mode::archetype;
    std::optional<Recipient> m_editing;
};

// The four questions of the recipient wizard and their answers, without
// widgets.
class RecipientWizardModel {
public:
    struct StepSpec {
        QString prompt;
        QString placeholder;
    };
    static const QList<StepSpec> &specs();

    RecipientWizardModel(std::optional<QString> prefillRelationship, std::optional<Recipient> initial,
                         std::function<void(const Recipient &)> onComplete);

    int step() const { return m_step; }
    int stepCount() const { return int(specs().size()); }
    bool isLastStep() const { return m_step == stepCount() - 1; }
    // "Step 2 of 4".
    QString progressText() const;
    QString skipLabel() const;
    QString nextLabel() const;
    bool showsBack() const { return m_step > 0; }

    // The answer of a step (0 to 3), and the current one.
    QString answer(int step) const;
    void setAnswer(int step, const QString &text);
    QString currentAnswer() const { return answer(m_step); }
    void setCurrentAnswer(const QString &text) { setAnswer(m_step, text); }

    // Runs once per wizard: the edited person's answers, then the suggested
    // relationship when none is given.
    void prefill();
    // Next or Skip: the next step, or on the last one the finished reader
    // handed over when at least one answer is not blank. Returns whether the
    // wizard finished.
    bool advance();
    void back();
    // The reader the answers make, trimmed; what "Done" would hand over.
    Recipient built() const;

private:
    std::optional<QString> m_prefill;
    std::optional<Recipient> m_initial;
    std::function<void(const Recipient &)> m_onComplete;
    int m_step = 0;
    QString m_answers[4];
    bool m_didPrefill = false;
};

// The change-recipient sheet's snapshot and rules, without widgets.
class ChangeRecipientModel {
public:
    ChangeRecipientModel(CritiqueViewModel &viewModel, std::optional<Recipient> currentRecipient);

    // Takes the snapshot and opens the picker on the reading's reader.
    void appear();
    // Whether the reader texts of the reading and of the picker differ.
    static bool readersDiffer(const std::optional<Recipient> &reading, const std::optional<Recipient> &picked);
    // The readers differ and a reading can start now.
    bool canApply() const;
    // Starts an anchored whole-paper reading as the picked reader; false
    // (and nothing begun) when it cannot apply.
    bool apply();
    // Undoes every picker edit unless the sheet applied.
    void disappear();
    bool didApply() const { return m_didApply; }

private:
    CritiqueViewModel &m_viewModel;
    std::optional<Recipient> m_current;
    std::optional<Recipient> m_snapshot;
    bool m_didApply = false;
    bool m_appeared = false;
};

} // namespace scrivet
