#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;

namespace scrivet {

class FileChooser;
class VoiceLabText;
class VoiceSampleInputModel;

// The writing-sample input card: the editor with its placeholder, the upload
// button, the file chip with its clear control, the character count and the
// note line. Shows and edits the model it is given.
class VoiceSampleInputCard final : public QWidget {
    Q_OBJECT

public:
    VoiceSampleInputCard(VoiceSampleInputModel &model, FileChooser &chooser, const QString &placeholder,
                         QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }

private:
    void refresh();

    VoiceSampleInputModel &m_model;
    QPlainTextEdit *m_editor;
    QWidget *m_placeholder;
    QAbstractButton *m_upload;
    QWidget *m_chip;
    QLabel *m_chipText;
    QAbstractButton *m_clear;
    QLabel *m_count;
    VoiceLabText *m_note;
};

} // namespace scrivet
