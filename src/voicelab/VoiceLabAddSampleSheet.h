#pragma once

#include "design/Sheet.h"

class QComboBox;
class QAbstractButton;
class QLineEdit;

namespace scrivet {

class FileChooser;
class VoiceLabAddSampleModel;
class VoiceLabText;
class VoiceSampleInputCard;

// The sheet that adds one writing sample: a title, the kind of writing and
// the input card, with the refusal's sentence under them and "Cancel" and
// "Add sample" at the bottom. It never closes itself; the host closes it.
class VoiceLabAddSampleSheet final : public Sheet {
    Q_OBJECT

public:
    VoiceLabAddSampleSheet(VoiceLabAddSampleModel &model, FileChooser &chooser, QWidget *window);

    VoiceSampleInputCard *inputCard() const { return m_card; }

signals:
    void addPressed();
    void cancelPressed();

private:
    void refresh();

    VoiceLabAddSampleModel &m_model;
    QLineEdit *m_title;
    QComboBox *m_kind;
    VoiceSampleInputCard *m_card;
    VoiceLabText *m_refusal;
    QAbstractButton *m_add;
};

} // namespace scrivet
