#pragma once

#include "voicelab/core/NextStep.h"
#include "voicelab/models/VoicePortraitModel.h"

#include <QPointer>
#include <QTimeZone>
#include <QWidget>
#include <functional>
#include <memory>

class QVBoxLayout;

namespace scrivet {

class AlertSheet;
class Clock;
class VoiceLabColumns;
class VoiceLabCorrectionSheet;
class WorkspaceStore;

// The portrait: the written portrait, the marks on the ten axes with their
// gaps and verdicts, the gap Scrivet listens for and what it has heard. Each
// redraw builds the portrait once and every region reads that one build.
// Redraws follow the store's voice data; they are queued, so a click that
// changes the data finishes before the widget it came from is replaced.
class VoiceLabPortraitView final : public QWidget {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void()> onFinishSitting;
        std::function<void()> onBringPages;
        std::function<void()> onBack;
        std::function<void()> onRewriteParagraph;
        std::function<void()> onAdmire;
        std::function<void()> onBlindTest;
        std::function<void(VoiceLabPresentation::NextStep::Action)> onNextStep;
    };

    VoiceLabPortraitView(WorkspaceStore &workspace, const Clock &clock, Callbacks callbacks,
                         QTimeZone zone = QTimeZone::systemTimeZone(), QWidget *parent = nullptr);
    ~VoiceLabPortraitView() override;

    VoicePortraitModel &model() const { return *m_model; }
    // Redraws now, if a redraw is waiting.
    void redrawNow();
    // How many times the screen was drawn from the store; for tests.
    int redrawCount() const { return m_redraws; }
    // The open correction sheet and reset confirmation, if any; for tests.
    VoiceLabCorrectionSheet *correctionSheet() const;
    AlertSheet *resetConfirmation() const;

private:
    void scheduleRedraw();
    void redraw();
    QWidget *mainContent(const VoicePortraitModel::Snapshot &snapshot);
    QWidget *marginContent(const VoicePortraitModel::Snapshot &snapshot);
    QWidget *writtenPortrait(const VoicePortraitReading &reading);
    QWidget *readingCard();
    QWidget *unwrittenPortrait();
    QWidget *footer();
    QWidget *brief(const VoicePortraitReading::Brief &brief);
    QWidget *briefTravelsControls();
    QWidget *kindPicker(const VoicePortraitModel::Snapshot &snapshot);
    QWidget *legend();
    QWidget *axisRow(const VoicePortraitModel::Snapshot &snapshot, VoiceAxis axis);
    void addGapSection(QVBoxLayout *layout, const VoicePortraitModel::Snapshot &snapshot);
    void syncDialogs();

    WorkspaceStore &m_workspace;
    const Clock &m_clock;
    Callbacks m_callbacks;
    std::unique_ptr<VoicePortraitModel> m_model;
    VoiceLabColumns *m_columns;
    QPointer<QWidget> m_main;
    QPointer<QWidget> m_margin;
    QPointer<AlertSheet> m_reset;
    QPointer<VoiceLabCorrectionSheet> m_correction;
    bool m_redrawPending = false;
    int m_redraws = 0;
};

} // namespace scrivet
