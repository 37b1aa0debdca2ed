#pragma once

#include "shell/parts/ScreenWidget.h"

#include <QUuid>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace scrivet {

class CritiqueViewModel;
class GenericFeedbackNudge;
class GenericFeedbackNudgeModel;
struct ScreenContext;

// The Critique room: the recipient surface before a reading, the streaming
// screen while one runs, the finished reading, or a failure with "Try
// again"; the Voice Lab nudge over it once the piece has a reading; a notice
// line when records could not be saved or had to go elsewhere.
//
// A reading belongs to its piece, not to the screen: it runs on and lands
// when the screen goes, and the next visit shows it running or what it left.
class CritiqueView final : public ScreenWidget {
    Q_OBJECT

public:
    explicit CritiqueView(const ScreenContext &context, QWidget *parent = nullptr);
    ~CritiqueView() override;

    void appeared() override;
    void leaving() override;

    CritiqueViewModel *viewModel() const { return m_viewModel.get(); }
    QWidget *content() const { return m_content; }
    GenericFeedbackNudge *nudge() const { return m_nudge; }
    QLabel *noticeLine() const { return m_notice; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setUp();
    void showContent();
    void refreshNudge();
    void removeNudge();

    const ScreenContext &m_context;
    std::unique_ptr<CritiqueViewModel> m_viewModel;
    std::unique_ptr<GenericFeedbackNudgeModel> m_nudgeModel;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    QLabel *m_notice;
    QWidget *m_nudgeBand = nullptr;
    GenericFeedbackNudge *m_nudge = nullptr;
    bool m_nudgeAnswered = false;
    // What the content shows: its kind and the reading's id.
    int m_shownKind = -1;
    std::optional<QUuid> m_shownReading;
};

} // namespace scrivet
