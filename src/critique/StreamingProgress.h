#pragma once

#include "critique/engine/ParsedConfirmation.h"
#include "critique/engine/ParsedFinding.h"
#include "model/critique/CritiqueMechanicsItem.h"
#include "model/critique/CritiqueReadiness.h"

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace scrivet {

class ClosingLetter;
class CritiqueButton;
class CritiqueSectionBar;
class CritiqueViewModel;
class PaperCheckSection;
class RubricPanel;
class StreamingReaderExperience;

// The line over a running reading: the findings so far, what the reader is
// doing now, the section read, and Stop.
class StreamingProgressHeader final : public QWidget {
    Q_OBJECT

public:
    explicit StreamingProgressHeader(QWidget *parent = nullptr);
    void setState(int count, bool verdictIn, const QString &activity, const std::optional<QString> &sectionTitle);
    QLabel *countLabel() const { return m_count; }
    QLabel *activityLabel() const { return m_activity; }
    QLabel *readingLine() const { return m_reading; }
    CritiqueButton *stopButton() const { return m_stop; }

signals:
    void stopRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_count;
    QLabel *m_noun;
    QLabel *m_activity;
    QLabel *m_reading;
    CritiqueButton *m_stop;
    QWidget *m_countGroup;
};

// One finding as it was parsed: number, category, note, summary and advice.
QWidget *makeStreamingFindingCard(const ParsedFinding &finding);
// One confirmation as it was parsed.
QWidget *makeStreamingConfirmationCard(const ParsedConfirmation &confirmation);
// The grammar, punctuation and citation remarks of one paragraph; null for
// none.
QWidget *makeMechanicsGroup(const QList<CritiqueMechanicsItem> &items);

// The draft being read, one row per paragraph, its cards arriving in the
// margin as the reading streams. Rows are built once per text; an arrival
// adds its one card; a list that replaces the items lays the margins again.
class StreamingCanvas final : public QWidget {
    Q_OBJECT

public:
    explicit StreamingCanvas(CritiqueViewModel &viewModel, QWidget *parent = nullptr);

    int rowCount() const { return m_rows.size(); }
    // How many times the rows were built.
    int rowBuilds() const { return m_rowBuilds; }
    QWidget *row(int paragraph) const;
    // The cards tied to no paragraph of the draft; hidden while empty.
    QWidget *unplacedGroup() const { return m_unplaced; }
    void setHighlightedParagraph(std::optional<int> paragraph);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Row {
        QWidget *widget = nullptr;
        QVBoxLayout *margin = nullptr;
        int findings = 0;
        int confirmations = 0;
        QWidget *mechanics = nullptr;
    };

    void buildRows();
    void layMargins();
    QWidget *placeFinding(int index);
    QWidget *placeConfirmation(int index);
    static void enter(QWidget *card, int durationMs, QEasingCurve::Type curve, double growFrom);
    void layMechanics(int paragraph);
    void applyScope();
    void addUnplaced(QWidget *card);

    CritiqueViewModel &m_viewModel;
    QVBoxLayout *m_layout;
    QList<Row> m_rows;
    QWidget *m_unplaced = nullptr;
    QVBoxLayout *m_unplacedCards = nullptr;
    QString m_builtFor;
    int m_rowBuilds = 0;
    std::optional<int> m_highlighted;
};

// The screen while a reading runs: the progress header, the section bar,
// and the section chosen in it, built from the reading as it arrives.
class StreamingProgress final : public QWidget {
    Q_OBJECT

public:
    explicit StreamingProgress(CritiqueViewModel &viewModel, QWidget *parent = nullptr);
    StreamingProgressHeader *header() const { return m_header; }
    StreamingCanvas *canvas() const { return m_canvas; }
    CritiqueSectionBar *sectionBar() const { return m_sectionBar; }
    StreamingReaderExperience *readerExperience() const { return m_experience; }
    PaperCheckSection *paperCheck() const { return m_paperCheck; }
    RubricPanel *rubricPanel() const { return m_rubricPanel; }
    QWidget *headline() const { return m_headline; }
    ClosingLetter *letter() const { return m_letter; }
    // Hands the letter over, out of this screen, to the finished reading's
    // screen that replaces it; null when none was built.
    ClosingLetter *takeLetter();
    // Shows findings, tints the paragraph and brings it to the middle; the
    // tint goes 2 s later unless another paragraph was picked since.
    void selectParagraph(int paragraph);

private:
    void refreshWithinFrame();
    void refresh();
    void refreshPaperCheck();
    void showActiveSection();

    CritiqueViewModel &m_viewModel;
    StreamingProgressHeader *m_header;
    QScrollArea *m_scroll;
    QWidget *m_findings;
    StreamingCanvas *m_canvas;
    QWidget *m_readerExperience;
    QWidget *m_rubric;
    CritiqueSectionBar *m_sectionBar;
    QVBoxLayout *m_experienceLayout;
    QWidget *m_headline;
    QLabel *m_headlineText = nullptr;
    StreamingReaderExperience *m_experience;
    QWidget *m_experienceWaiting;
    ClosingLetter *m_letter = nullptr;
    bool m_letterQueued = false;
    QVBoxLayout *m_rubricLayout;
    QWidget *m_rubricWaiting;
    QWidget *m_band = nullptr;
    std::optional<CritiqueReadiness> m_bandReadiness;
    std::optional<QString> m_bandNote;
    RubricPanel *m_rubricPanel = nullptr;
    size_t m_rubricLines = 0;
    PaperCheckSection *m_paperCheck = nullptr;
    std::optional<int> m_highlighted;
    QElapsedTimer m_lastRefresh;
    QTimer m_refreshLater;
};

} // namespace scrivet
