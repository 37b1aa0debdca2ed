#pragma once

#include "design/AlertSheet.h"
#include "voicelab/VoiceLabAddSampleSheet.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace scrivet {

class FileChooser;
class VoiceLabAddSampleModel;
class VoiceLabSamplesPanel;
class VoiceLabTrayModel;
class WorkspaceStore;

// Door II, "Bring pages": the writer's samples with the listening card above
// them, the add-sample sheet, the rename dialog and the dropped files' error.
class VoiceLabTrayView final : public QWidget {
    Q_OBJECT

public:
    VoiceLabTrayView(WorkspaceStore &workspace, FileChooser &chooser, std::function<void()> onBack,
                     QWidget *parent = nullptr);
    ~VoiceLabTrayView() override;

    VoiceLabTrayModel &model() const { return *m_model; }
    VoiceLabSamplesPanel *samplesPanel() const { return m_panel; }
    VoiceLabAddSampleSheet *addSampleSheet() const { return m_sheet; }
    AlertSheet *renameSheet() const { return m_rename; }
    AlertSheet *dropErrorSheet() const { return m_dropError; }

private:
    void showListeningCard();
    void showSheet();
    void showRename();
    void showDropError();

    std::unique_ptr<VoiceLabTrayModel> m_model;
    FileChooser &m_chooser;
    QVBoxLayout *m_cardSlot;
    VoiceLabSamplesPanel *m_panel;
    QPointer<VoiceLabAddSampleSheet> m_sheet;
    QPointer<AlertSheet> m_rename;
    QPointer<AlertSheet> m_dropError;
};

} // namespace scrivet
