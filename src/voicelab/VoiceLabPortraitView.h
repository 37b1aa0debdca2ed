#pragma once

#include "voicelab/core/NextStep.h"
#include "voicelab/models/VoicePortraitModel.h"

#include <QPointer>
#include <QTimeZone>
#include <QWidget>
#include <functional>
#include <map>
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
// changes the data finishes before the widget it came from is replaced. A
// redraw replaces only what changed: the margin when its inputs did, each
// axis row when its row did, and the whole main column only when something
// in it other than the rows did.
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
    using Rows = std::map<VoiceAxis, VoicePortraitModel::Row>;

    // What the main column shows besides the axis rows.
    struct MainInputs {
        VoicePortraitModel::Face face = VoicePortraitModel::Face::unwritten;
        std::optional<VoicePortraitReading> reading;
        VoicePortraitModel::Footer footer;
        QString readingCardProgress;
        std::optional<QString> failureNote;
        std::vector<VoicePortraitModel::Chip> chips;
        QString kindCaption;
        QString learnedLine;
        std::optional<Mode> mode;
        bool showBrief = false;
        bool briefTravels = false;
        QString briefTravelsLabel;
        bool offersBlindTest = false;
        QString blindTestOfferText;
        friend bool operator==(const MainInputs &, const MainInputs &) = default;
    };

    // What the margin shows.
    struct MarginInputs {
        std::optional<VoiceLabPresentation::NextStep> nextStep;
        VoicePortraitModel::GapSection gapSection;
        QString heardSummary;
        friend bool operator==(const MarginInputs &, const MarginInputs &) = default;
    };

    void scheduleRedraw();
    void redraw();
    MainInputs mainInputs(const VoicePortraitModel::Snapshot &snapshot) const;
    MarginInputs marginInputs(const VoicePortraitModel::Snapshot &snapshot) const;
    void replaceMain(const VoicePortraitModel::Snapshot &snapshot, const Rows &rows);
    void replaceChangedRows(const Rows &rows);
    QWidget *mainContent(const VoicePortraitModel::Snapshot &snapshot, const Rows &rows);
    QWidget *marginContent(const MarginInputs &inputs);
    QWidget *writtenPortrait(const VoicePortraitReading &reading);
    QWidget *readingCard();
    QWidget *unwrittenPortrait();
    QWidget *footer();
    QWidget *brief(const VoicePortraitReading::Brief &brief);
    QWidget *briefTravelsControls();
    QWidget *kindPicker(const VoicePortraitModel::Snapshot &snapshot);
    QWidget *legend();
    QWidget *axisRow(const VoicePortraitModel::Row &row);
    void addGapSection(QVBoxLayout *layout, const VoicePortraitModel::GapSection &section);
    void syncDialogs();

    WorkspaceStore &m_workspace;
    const Clock &m_clock;
    Callbacks m_callbacks;
    std::unique_ptr<VoicePortraitModel> m_model;
    VoiceLabColumns *m_columns;
    QPointer<QWidget> m_main;
    QPointer<QWidget> m_margin;
    MainInputs m_mainInputs;
    MarginInputs m_marginInputs;
    // Each axis row on view and the row it shows.
    std::map<VoiceAxis, std::pair<QPointer<QWidget>, VoicePortraitModel::Row>> m_rows;
    QPointer<AlertSheet> m_reset;
    QPointer<VoiceLabCorrectionSheet> m_correction;
    bool m_redrawPending = false;
    int m_redraws = 0;
};

} // namespace scrivet
