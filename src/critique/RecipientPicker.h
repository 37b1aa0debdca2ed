/*
 * Declares the picker for a draft's reader and its two parts, the archetype card and the wizard.
 * The picker and the wizard each own a model and rebuild or relabel from it in a private
 * refresh(). The accessors give out the live models and widgets; the picker's may be null, and a
 * widget taken from it is good only until its next rebuild.
 */
#pragma once

#include "critique/core/RecipientChoice.h"

#include <QAbstractButton>
#include <QWidget>
#include <memory>

class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace scrivet {

class CritiqueViewModel;

// A reader archetype's card in the picker's grid.
class RecipientArchetypeCard final : public QAbstractButton {
    Q_OBJECT

public:
    explicit RecipientArchetypeCard(const RecipientArchetype &archetype, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Makes layouts ask heightForWidth(), so the height follows the wrapping of the blurb.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RecipientArchetype m_archetype;
};

// The four questions about a real person, one at a time.
class RecipientWizard final : public QWidget {
    Q_OBJECT

public:
    RecipientWizard(std::optional<QString> prefillRelationship, std::optional<Recipient> initial,
                    std::function<void(const Recipient &)> onComplete, QWidget *parent = nullptr);
    RecipientWizardModel &model() { return m_model; }
    QPlainTextEdit *field() const { return m_field; }
    QAbstractButton *nextButton() const { return m_next; }
    QAbstractButton *skipButton() const { return m_skip; }
    QAbstractButton *backButton() const { return m_back; }

private:
    void refresh();

    RecipientWizardModel m_model;
    QWidget *m_progress;
    QLabel *m_stepText;
    QLabel *m_prompt;
    QPlainTextEdit *m_field;
    QAbstractButton *m_back;
    QAbstractButton *m_skip;
    QAbstractButton *m_next;
};

// "Who's reading this?": the chosen reader in a row, or the tabs with the
// archetype grid or the wizard.
class RecipientPicker final : public QWidget {
    Q_OBJECT

public:
    explicit RecipientPicker(CritiqueViewModel &viewModel, QWidget *parent = nullptr);
    RecipientPickerModel &model() { return m_model; }
    QList<RecipientArchetypeCard *> cards() const;
    RecipientWizard *wizard() const { return m_wizard; }
    // The selected row's buttons; null when not shown.
    QAbstractButton *changeButton() const { return m_change; }
    QAbstractButton *editButton() const { return m_edit; }
    QAbstractButton *tab(RecipientPickerModel::Mode mode) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    // Held by reference, so the view model has to outlive the picker.
    CritiqueViewModel &m_viewModel;
    RecipientPickerModel m_model;
    QVBoxLayout *m_body;
    // The one widget replaced on a rebuild; the wizard, tabs and buttons below live inside it.
    QWidget *m_content = nullptr;
    RecipientWizard *m_wizard = nullptr;
    // Belongs to the wizard last built, and counts only while m_wizard is not null.
    QString m_wizardIdentity;
    QAbstractButton *m_change = nullptr;
    QAbstractButton *m_edit = nullptr;
    // Index 0 is the archetype tab, 1 the custom one.
    QAbstractButton *m_tabs[2] = {nullptr, nullptr};
    // True while a refresh() waits on the zero timer.
    bool m_refreshQueued = false;
};

} // namespace scrivet
