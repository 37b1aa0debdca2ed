#pragma once

#include "critique/core/CritiqueScreenText.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace scrivet {

class CritiqueViewModel;
class LinkButton;
class Switch;
class WorkspaceFinishing;

// One segment of the section picker: the section's label, the live dot,
// the accent fill when active.
class CritiqueSectionSegment final : public QAbstractButton {
    Q_OBJECT

public:
    CritiqueSectionSegment(CritiqueSection section, const QString &label, bool active, bool live,
                           QWidget *parent = nullptr);
    CritiqueSection section() const { return m_section; }
    // Shows another label, fill or dot in place, so a segment that holds the
    // keyboard keeps it.
    void setFace(const QString &label, bool active, bool live);
    bool isActive() const { return m_active; }
    bool showsLiveDot() const { return m_live; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CritiqueSection m_section;
    bool m_active;
    bool m_live;
};

// The strip under the header: the section picker and the compact verdict.
class CritiqueSectionBar final : public QWidget {
    Q_OBJECT

public:
    struct State {
        QList<CritiqueSection> sections;
        CritiqueSection active = CritiqueSection::findings;
        qint64 findingsCount = 0;
        std::optional<CritiqueSection> liveSection;
        std::optional<CritiqueReadiness> readiness;
        std::optional<QString> readinessNote;
    };

    CritiqueSectionBar(std::function<void(CritiqueSection)> onChoose, QWidget *parent = nullptr);
    void setState(const State &state);
    const State &state() const { return m_state; }
    QList<CritiqueSectionSegment *> segments() const { return m_segments; }
    // The compact band; null without a verdict.
    QWidget *band() const { return m_band; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showSegments();
    void rebuildSegments();

    std::function<void(CritiqueSection)> m_onChoose;
    State m_state;
    bool m_built = false;
    QWidget *m_picker;
    QList<CritiqueSectionSegment *> m_segments;
    QWidget *m_band = nullptr;
};

// The banner over a section reading, and over an earlier whole-paper
// reading; both lead back to the latest.
class ReadingBanner final : public QWidget {
    Q_OBJECT

public:
    // "Section reading · …", with "Back to latest" when `showsBack`, and
    // "Read the whole paper" when `onReadWholePaper` is given.
    static ReadingBanner *section(const QString &title, bool showsBack, std::function<void()> onBack,
                                  std::function<void()> onReadWholePaper);
    // "Earlier reading · " + stamp, "Read-only", "Back to latest".
    static ReadingBanner *earlier(const QString &stamp, std::function<void()> onBack);

    QAbstractButton *backButton() const { return m_back; }
    QAbstractButton *wholePaperButton() const { return m_wholePaper; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ReadingBanner();
    QAbstractButton *m_back = nullptr;
    QAbstractButton *m_wholePaper = nullptr;
};

// The quiet card a section shows while it has nothing yet.
QWidget *makeSectionPlaceholder(const QString &text);
// The verdict, its note and, when ready, the taste line, outlined.
QWidget *makeReadinessBand(CritiqueReadiness readiness, const std::optional<QString> &note);
// "HEADLINE READ" and the reader frame (or its fallback) with an ochre bar.
QWidget *makeHeadlineRead(const QString &text);

// The next steps: revise in Composition, mark the piece final, or the final
// label; compact in the header, full in the bottom bar.
class CritiquePrimaryActions final : public QWidget {
    Q_OBJECT

public:
    CritiquePrimaryActions(CritiqueViewModel &viewModel, WorkspaceFinishing *finishing, bool compact,
                           QWidget *parent = nullptr);
    PrimaryActionsState state() const { return m_state; }
    void refresh();

signals:
    // The piece was marked final from here.
    void markedFinal();

private:
    CritiqueViewModel &m_viewModel;
    WorkspaceFinishing *m_finishing;
    bool m_compact;
    PrimaryActionsState m_state = PrimaryActionsState::revise;
};

// The grammar and citation switch for the next reading.
class MechanicsToggle final : public QWidget {
    Q_OBJECT

public:
    explicit MechanicsToggle(CritiqueViewModel &viewModel, QWidget *parent = nullptr);
    Switch *control() const { return m_switch; }

private:
    CritiqueViewModel &m_viewModel;
    Switch *m_switch;
};

// "Grammar check on for the next reading" and "Run a new reading".
class MechanicsNextReadingNote final : public QWidget {
    Q_OBJECT

public:
    MechanicsNextReadingNote(const QString &text, std::function<void()> onRun, QWidget *parent = nullptr);
    QLabel *textLabel() const { return m_text; }
    LinkButton *runButton() const { return m_run; }

private:
    QLabel *m_text;
    LinkButton *m_run;
};

// Under a finished reading: the pinned summary and the next steps.
class BottomBar final : public QWidget {
    Q_OBJECT

public:
    BottomBar(CritiqueViewModel &viewModel, WorkspaceFinishing *finishing, QWidget *parent = nullptr);
    QLabel *summary() const { return m_summary; }
    CritiquePrimaryActions *actions() const { return m_actions; }
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CritiqueViewModel &m_viewModel;
    QLabel *m_summary;
    QWidget *m_actionsColumn;
    CritiquePrimaryActions *m_actions;
};

} // namespace scrivet
