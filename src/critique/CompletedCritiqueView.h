#pragma once

#include <QWidget>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace scrivet {

class CritiqueResult;
class CritiqueViewModel;
class MarginCanvas;

// A finished reading: header, section bar, banner, one scrolling column with
// the open section, and the bottom bar. Above it, when a newer reading
// failed, a band with the sentence, "Try again" and a close button.
class CompletedCritiqueView final : public QWidget {
    Q_OBJECT

public:
    CompletedCritiqueView(CritiqueViewModel &viewModel, CritiqueResult &result, QWidget *parent = nullptr);

    CritiqueResult &result() const { return m_result; }
    MarginCanvas *marginCanvas() const { return m_canvas; }
    QWidget *failureBand() const { return m_failureBand; }
    void selectParagraph(int paragraph);

private:
    void showSection();
    void refreshFailureBand();

    CritiqueViewModel &m_viewModel;
    CritiqueResult &m_result;
    QWidget *m_failureBand = nullptr;
    QLabel *m_failureText = nullptr;
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    MarginCanvas *m_canvas = nullptr;
    QWidget *m_sectionContent = nullptr;
    std::optional<int> m_highlighted;
    bool m_rebuildQueued = false;
};

} // namespace scrivet
