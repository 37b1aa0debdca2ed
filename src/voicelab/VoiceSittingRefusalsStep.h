#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QVBoxLayout;

namespace scrivet {

class VoiceSittingMargin;
class VoiceSittingRefusalRow;
class VoiceSittingRefusalsModel;
class WorkspaceStore;

// The refusals: seven sentences to check the ones the writer would be
// embarrassed to sign, what each refusal says about them in the margin, and
// the way on to the portrait.
class VoiceSittingRefusalsStep final : public QWidget {
    Q_OBJECT

public:
    VoiceSittingRefusalsStep(WorkspaceStore &workspace, std::function<void()> onDone, QWidget *parent = nullptr);
    ~VoiceSittingRefusalsStep() override;

    VoiceSittingRefusalsModel &model() const { return *m_model; }

private:
    void refresh();

    std::unique_ptr<VoiceSittingRefusalsModel> m_model;
    std::vector<VoiceSittingRefusalRow *> m_rows;
    std::unique_ptr<VoiceSittingMargin> m_margin;
};

} // namespace scrivet
