#pragma once

#include "critique/core/CritiqueScreenText.h"
#include "critique/engine/CritiqueReadingSummary.h"
#include "design/Popover.h"
#include "model/critique/CritiqueSectionScope.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace scrivet {

class CritiquePrimaryActions;
class CritiqueResult;
class CritiqueViewModel;
class HeaderChip;
class MechanicsNextReadingNote;
class MechanicsToggle;
class RecipientChip;
class WorkspaceFinishing;

// The reading options popover's content: the grammar switch, what it does,
// and the note when the next reading will differ.
class ReadingOptionsPopover final : public QWidget {
    Q_OBJECT

public:
    explicit ReadingOptionsPopover(CritiqueViewModel &viewModel, QWidget *parent = nullptr);
    MechanicsToggle *toggle() const { return m_toggle; }
    MechanicsNextReadingNote *note() const { return m_note; }

private:
    void refresh();

    CritiqueViewModel &m_viewModel;
    MechanicsToggle *m_toggle;
    QVBoxLayout *m_column;
    MechanicsNextReadingNote *m_note = nullptr;
};

// The readings popover's content: a new reading, a second read, a section
// reading, and every kept reading of the piece.
class ReadingsPopover final : public QWidget {
    Q_OBJECT

public:
    struct SectionItem {
        CritiqueSectionScope scope;
        QString label;
    };
    struct Inputs {
        QList<CritiqueReadingSummary> summaries;
        std::optional<QUuid> displayedID;
        bool canRun = false;
        std::function<void()> onNewReading;
        std::function<void()> onSecondRead;
        std::function<void(const QUuid &)> onSelect;
        QList<SectionItem> sections;
        std::function<void(const CritiqueSectionScope &)> onReadSection;
    };

    explicit ReadingsPopover(Inputs inputs, QWidget *parent = nullptr);
    QAbstractButton *newReadingButton() const { return m_new; }
    QAbstractButton *secondReadButton() const { return m_second; }
    QAbstractButton *sectionMenuButton() const { return m_sectionMenu; }
    QList<QAbstractButton *> rows() const { return m_rows; }
    QLabel *countLabel() const { return m_count; }

private:
    Inputs m_inputs;
    QAbstractButton *m_new;
    QAbstractButton *m_second;
    QAbstractButton *m_sectionMenu = nullptr;
    QList<QAbstractButton *> m_rows;
    QLabel *m_count;
};

// The head of a finished reading: "CRITIQUE", the title and the meta line,
// the mechanics note, and the row of chips (reader, brief, options,
// readings) with the next steps; the rubric strip under it for a paper.
class CritiqueHeader final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> onChangeRecipient;
        std::function<void()> onOpenBrief;
        std::function<void(int)> onSelectParagraph;
        std::function<void(const QString &)> onSelectCriterion;
    };

    CritiqueHeader(CritiqueViewModel &viewModel, CritiqueResult &result, WorkspaceFinishing *finishing, Actions actions,
                   QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *metaLabel() const { return m_meta; }
    RecipientChip *readerChip() const { return m_readerChip; }
    HeaderChip *briefChip() const { return m_briefChip; }
    HeaderChip *optionsChip() const { return m_optionsChip; }
    HeaderChip *readingsChip() const { return m_readingsChip; }
    CritiquePrimaryActions *primary() const { return m_primary; }
    MechanicsNextReadingNote *mechanicsNote() const { return m_note; }
    QWidget *rubricStrip() const { return m_strip; }
    Popover *optionsPopover() const { return m_optionsPopover; }
    Popover *readingsPopover() const { return m_readingsPopover; }

    void toggleOptions();
    void toggleReadings();
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void closeReadings();

    CritiqueViewModel &m_viewModel;
    CritiqueResult &m_result;
    Actions m_actions;
    QLabel *m_title;
    QLabel *m_meta;
    QVBoxLayout *m_titleColumn;
    MechanicsNextReadingNote *m_note = nullptr;
    RecipientChip *m_readerChip;
    HeaderChip *m_briefChip = nullptr;
    HeaderChip *m_optionsChip;
    HeaderChip *m_readingsChip;
    CritiquePrimaryActions *m_primary;
    QWidget *m_strip = nullptr;
    QPointer<Popover> m_optionsPopover;
    QPointer<Popover> m_readingsPopover;
};

} // namespace scrivet
