#pragma once

#include "critique/core/RecipientChoice.h"
#include "design/Sheet.h"

class QAbstractButton;

namespace scrivet {

class CritiqueViewModel;
class RecipientPicker;

// "Change reader": the picker in a sheet, and "Read as this reader", which
// re-reads the draft as the reader the picker describes. Leaving without
// applying puts the reader back as it was before the sheet opened.
class ChangeRecipientSheet final : public Sheet {
    Q_OBJECT

public:
    ChangeRecipientSheet(CritiqueViewModel &viewModel, std::optional<Recipient> currentRecipient, QWidget *window);
    ~ChangeRecipientSheet() override;

    ChangeRecipientModel &model() { return m_model; }
    RecipientPicker *picker() const { return m_picker; }
    QAbstractButton *applyButton() const { return m_apply; }
    QAbstractButton *cancelButton() const { return m_cancel; }
    QAbstractButton *closeButton() const { return m_close; }

    void done(int result) override;

private:
    void refresh();

    CritiqueViewModel &m_viewModel;
    ChangeRecipientModel m_model;
    RecipientPicker *m_picker;
    QAbstractButton *m_apply;
    QAbstractButton *m_cancel;
    QAbstractButton *m_close;
    bool m_finished = false;
};

} // namespace scrivet
