#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace scrivet {

class BottomBar;
class ClosingLetter;
class CritiqueHeader;
class CritiqueResult;
class CritiqueSectionBar;
class CritiqueViewModel;
class MarginCanvas;
class RubricPanel;
struct ScreenContext;

// A finished reading: header, section bar, banner, one scrolling column with
// the open section, and the bottom bar. Above it, when a newer reading
// failed, a band with the sentence, "Try again" and a close button.
class CompletedCritiqueView final : public QWidget {
    Q_OBJECT

public:
    // `context` gives marking final and the brief sheet their services; both
    // do nothing without it. `letter`, when given, is the closing letter
    // built already while the reading streamed: it is taken, and shown when
    // it is the stored reading's.
    CompletedCritiqueView(CritiqueViewModel &viewModel, CritiqueResult &result, const ScreenContext *context = nullptr,
                          ClosingLetter *letter = nullptr, QWidget *parent = nullptr);

    CritiqueResult &result() const { return m_result; }
    MarginCanvas *marginCanvas() const { return m_canvas; }
    QWidget *failureBand() const { return m_failureBand; }
    CritiqueHeader *header() const { return m_header; }
    CritiqueSectionBar *sectionBar() const { return m_sectionBar; }
    QWidget *banner() const { return m_banner; }
    BottomBar *bottomBar() const { return m_bottomBar; }
    RubricPanel *rubricPanel() const { return m_rubricPanel; }
    QWidget *sectionContent() const { return m_sectionContent; }
    void selectParagraph(int paragraph);
    void selectCriterion(const QString &id);
    void openChangeRecipient();
    void openBrief();

private:
    void showSection();
    // The stored reading's letter, built when it is not yet; none while it
    // is being read.
    ClosingLetter *letter();
    // Keeps the letter, hidden, while no section shows it.
    void park(ClosingLetter *letter);
    void refreshFailureBand();
    void refreshBars();
    void revealSectionStart();

    CritiqueViewModel &m_viewModel;
    CritiqueResult &m_result;
    const ScreenContext *m_context;
    CritiqueHeader *m_header = nullptr;
    CritiqueSectionBar *m_sectionBar = nullptr;
    QWidget *m_banner = nullptr;
    BottomBar *m_bottomBar = nullptr;
    RubricPanel *m_rubricPanel = nullptr;
    bool m_rubricExpanded = true;
    std::optional<QString> m_highlightedCriterion;
    QWidget *m_failureBand = nullptr;
    QLabel *m_failureText = nullptr;
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    MarginCanvas *m_canvas = nullptr;
    QWidget *m_sectionContent = nullptr;
    // The reading's letter, built once and kept while the section is built
    // again.
    QPointer<ClosingLetter> m_letter;
    std::optional<int> m_highlighted;
    bool m_rebuildQueued = false;
};

} // namespace scrivet
