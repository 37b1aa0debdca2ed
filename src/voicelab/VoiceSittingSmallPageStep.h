#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class QAbstractButton;
class QVBoxLayout;

namespace scrivet {

class VoiceLabText;
class VoiceSittingEditor;
class VoiceSittingMargin;
class VoiceSittingSentenceDots;
class VoiceSittingSmallPageModel;
class WorkspaceStore;

// Rules across the full width every `spacing` points down, none at the top
// edge; no fill. Hidden from assistive technology.
class VoiceSittingRuledLines final : public QWidget {
    Q_OBJECT

public:
    explicit VoiceSittingRuledLines(double spacing, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_spacing;
};

// The small page: a prompt, a page on ruled paper with its sentence dots,
// the ceiling note and the keep and pass actions; the margin shows the
// reading of the kept page.
class VoiceSittingSmallPageStep final : public QWidget {
    Q_OBJECT

public:
    VoiceSittingSmallPageStep(WorkspaceStore &workspace, std::function<void()> onDone, QWidget *parent = nullptr);
    ~VoiceSittingSmallPageStep() override;

    VoiceSittingSmallPageModel &model() const { return *m_model; }
    VoiceSittingEditor *editor() const { return m_editor; }

private:
    void refresh();
    void refreshMargin();

    std::unique_ptr<VoiceSittingSmallPageModel> m_model;
    VoiceLabText *m_prompt = nullptr;
    VoiceSittingEditor *m_editor = nullptr;
    VoiceSittingSentenceDots *m_dots = nullptr;
    VoiceLabText *m_ceiling = nullptr;
    QAbstractButton *m_onward = nullptr;
    QAbstractButton *m_keep = nullptr;
    std::unique_ptr<VoiceSittingMargin> m_margin;
};

} // namespace scrivet
