#pragma once

#include "model/critique/CritiqueSectionScope.h"

#include <QList>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace scrivet {

class CritiqueConfirmation;
class CritiqueFinding;
class CritiqueResult;
class CritiqueViewModel;

// One paragraph's text with the passages its findings quote tinted, and the
// numbers of the findings whose quote it does not hold in discs below.
QWidget *makeParagraphProse(const QString &prose, const QList<CritiqueFinding *> &findings);

// A finding beside its paragraph: header, summary, confidence, impact and
// advice, then the writer's note and the card's actions (or the note alone
// when the reading is read-only).
QWidget *makeFindingMarginNote(CritiqueViewModel &viewModel, CritiqueFinding &finding, bool readOnly, bool isQueued);
QWidget *makeConfirmationMarginNote(CritiqueViewModel &viewModel, CritiqueConfirmation &confirmation, bool readOnly,
                                    bool isQueued);
// "Scrivet is confident in this read." … by score; empty for none.
QString confidenceSentence(std::optional<qint64> score);

// The findings section of a finished reading: the draft as a page, each
// paragraph with its notes in the margin, and under the page the notes tied
// to no paragraph of it.
class MarginCanvas final : public QWidget {
    Q_OBJECT

public:
    MarginCanvas(CritiqueViewModel &viewModel, bool readOnly, std::optional<CritiqueSectionScope> sectionScope,
                 QWidget *parent = nullptr);

    QWidget *row(int paragraph) const;
    QWidget *unplacedGroup() const { return m_unplaced; }
    void setHighlightedParagraph(std::optional<int> paragraph);
    // How strongly the highlighted paragraph's tint shows, 0 to 1.
    double tint() const { return m_tint; }
    // Lays the notes again from the records.
    void rebuild();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CritiqueViewModel &m_viewModel;
    bool m_readOnly;
    std::optional<CritiqueSectionScope> m_scope;
    QVBoxLayout *m_layout;
    QList<QWidget *> m_rows;
    QWidget *m_unplaced = nullptr;
    std::optional<int> m_highlighted;
    // The paragraph whose tint is drawn and how strongly, 0 to 1: the tint
    // of a cleared highlight eases out.
    int m_tinted = -1;
    double m_tint = 0;
};

} // namespace scrivet
