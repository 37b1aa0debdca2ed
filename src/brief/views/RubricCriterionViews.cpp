/*
 * Lays out a rubric criterion with its standing in three forms: the descriptors alone, a full
 * detail view and a compact row. The constructors read the entry and standing once and build fixed
 * child widgets, so a new reading needs new views. Both larger forms embed the descriptors view
 * and share the helpers for paragraph chips and for testing whether there are descriptors. A
 * chosen paragraph goes from the chips straight to the caller's callback. The row alone changes
 * after construction, when its toggle shows or hides the descriptors.
 */
#include "brief/views/RubricCriterionViews.h"

#include "brief/core/BriefWording.h"
#include "brief/views/BriefViewKit_p.h"
#include "brief/views/RubricLevelChip.h"
#include "design/LinkButton.h"
#include "design/StyledLabel.h"
#include "model/critique/ParagraphCitations.h"
#include "papercheck/ParagraphChips.h"

#include <limits>

namespace scrivet {

using namespace detail;

namespace {

// A criterion's short name: on one line while the row has room for it,
// wrapped when the row is narrower than the name.
class CriterionShortNameLabel final : public QLabel {
public:
    explicit CriterionShortNameLabel(const QString &text) : QLabel(text)
    {
        setTextFormat(Qt::PlainText);
        setFont(TextStyles::sans(13, QFont::DemiBold).font());
        setWordWrap(true);
        setLabelColor(this, Palette::ink());
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // A word-wrapping QLabel would hint at a narrower width of its own choosing and break the name
    // even where there is room. This hint asks for the full line: an advance of 80 without margins
    // gives 81, the extra pixel guarding against a wrap through rounding. The height is then that
    // of the text at this width.
    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        const int line = fontMetrics().horizontalAdvance(text()) + 1 + margins.left() + margins.right();
        return {line, heightForWidth(line)};
    }
};

// The chips of the paragraphs a rubric line cites. The reading stores them
// as the model counts them, from 0, as the chips take them.
ParagraphChips *evidenceChips(const std::vector<qint64> &paragraphs, const std::function<void(int)> &onSelect)
{
    // Indices that don't fit are dropped, while order and duplicates are kept: -1, 0, 4 becomes 0,
    // 4. Leaving out the largest int as well means that index + 1 still fits an int. The callers
    // test the unfiltered list, so the result can be empty.
    std::vector<int> indices;
    for (const qint64 paragraph : paragraphs) {
        if (paragraph >= 0 && paragraph < std::numeric_limits<int>::max())
            indices.push_back(int(paragraph));
    }
    return new ParagraphChips(indices, onSelect);
}

// The block and its labels are made without a parent; they get one when the caller adds the block
// to a layout that belongs to a widget.
QWidget *descriptorBlock(const QString &caption, const QString &text)
{
    auto *block = new QWidget;
    QVBoxLayout *layout = column(2, block);
    layout->addWidget(captionLabel(caption, 9, 0.8, Palette::inkMuted()));
    QLabel *body = briefLabel(text, 12, QFont::Normal, Palette::ink(), true);
    makeSelectable(body);
    layout->addWidget(body);
    return block;
}

// Tests whether a descriptor is present, not whether its text has content. Both larger views ask
// this before making a RubricDescriptorsOnly, which would otherwise be an empty widget.
bool hasDescriptors(const BriefChecklist::RubricCriterion &criterion)
{
    return criterion.topDescriptor || criterion.expectedDescriptor;
}

} // namespace

RubricDescriptorsOnly::RubricDescriptorsOnly(const BriefChecklist::RubricCriterion &criterion,
                                             const QStringList &levels, QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *layout = column(8, this);
    if (criterion.topDescriptor) {
        // The first level is taken as the best, so the list must run from best to worst. Levels A,
        // B, C give "Top level · A", which captionLabel then upper-cases; without levels the
        // caption is just "Top level", and first() is not called on an empty list.
        const QString caption =
            levels.isEmpty() ? QStringLiteral("Top level") : QStringLiteral("Top level \u00B7 ") + levels.first();
        layout->addWidget(descriptorBlock(caption, *criterion.topDescriptor));
    }
    if (criterion.expectedDescriptor)
        layout->addWidget(descriptorBlock(QStringLiteral("Expected level"), *criterion.expectedDescriptor));
}

// Stacks up to three sections: the heading if asked for, the estimate or a sentence saying why
// there is none, and the descriptors under a rule. The paragraph callback may be empty, which
// leaves out the chips.
RubricCriterionDetail::RubricCriterionDetail(const RubricStanding::Entry &entry, const RubricStanding &standing,
                                             bool showsName, std::function<void(int)> onSelectParagraph,
                                             QWidget *parent)
    : QWidget(parent)
{
    const bool earlier = standing.freshness == RubricStanding::Freshness::earlierDraft;
    const std::optional<QString> level = entry.estimatedLevel();
    const RubricLevelTone tone = entry.tone(standing.levels);
    QVBoxLayout *layout = column(14, this);

    if (showsName) {
        auto *heading = new QWidget;
        QVBoxLayout *headingLayout = column(4, heading);
        QHBoxLayout *top = row(8);
        top->addWidget(captionLabel(QStringLiteral("Criterion"), 9.5, 1, Palette::inkMuted()), 0, Qt::AlignBaseline);
        top->addStretch(1);
        // A criterion whose weight yields no text gets no share label, and the caption stands
        // alone in its row.
        if (const auto weight = briefWording::rubricWeightText(entry.criterion.weight)) {
            QLabel *share =
                briefLabel(*weight + QStringLiteral(" of the grade"), 11, QFont::Normal, Palette::inkSecondary());
            useTabularDigits(share);
            top->addWidget(share, 0, Qt::AlignBaseline);
        }
        headingLayout->addLayout(top);
        QLabel *name = displayLabel(entry.criterion.name, 16, Palette::ink(), true);
        makeSelectable(name);
        headingLayout->addWidget(name);
        layout->addWidget(heading);
    }

    // The estimate needs both a line from the reading and a level. A line without a level falls to
    // the sentence below, and its evidence is not shown here, unlike in RubricCriterionRow.
    if (entry.line && level) {
        auto *block = new QWidget;
        QVBoxLayout *blockLayout = column(8, block);
        QHBoxLayout *chipRow = row(8);
        chipRow->addWidget(new RubricLevelChip(level, tone, earlier, 12));
        chipRow->addWidget(captionLabel(earlier ? QStringLiteral("Estimated \u00B7 from an earlier draft")
                                                : QStringLiteral("Estimated"),
                                        9.5, 1, Palette::ochre()));
        chipRow->addStretch(1);
        blockLayout->addLayout(chipRow);
        if (!entry.line->evidence.isEmpty()) {
            QLabel *evidence = briefLabel(writerParagraphCitations(entry.line->evidence), 13, QFont::Normal,
                                          withOpacity(Palette::ink(), 0.88), true, FontDesign::serif);
            makeSelectable(evidence);
            blockLayout->addWidget(evidence);
        }
        if (!entry.line->nextLevel.isEmpty()) {
            auto *next = new QWidget;
            QVBoxLayout *nextLayout = column(3, next);
            nextLayout->addWidget(captionLabel(QStringLiteral("To reach the next level"), 9, 1, Palette::inkMuted()));
            QLabel *sentence = briefLabel(writerParagraphCitations(entry.line->nextLevel), 12.5, QFont::Normal,
                                          Palette::inkSecondary(), true, FontDesign::serif);
            makeSelectable(sentence);
            nextLayout->addWidget(sentence);
            blockLayout->addWidget(next);
        }
        // Without a callback the chips would have nothing to select, so the whole "Where it shows"
        // row is left out.
        if (!entry.line->paragraphs.empty() && onSelectParagraph) {
            QHBoxLayout *where = row(6);
            where->addWidget(briefLabel(QStringLiteral("Where it shows"), 11, QFont::Normal, Palette::inkMuted()));
            where->addWidget(evidenceChips(entry.line->paragraphs, onSelectParagraph));
            where->addStretch(1);
            blockLayout->addLayout(where);
        }
        layout->addWidget(block);
    } else {
        // Only a missing reading invites the writer to run one. Any other freshness, an earlier
        // draft included, means that a reading exists but gave no usable place for this criterion.
        const QString text = standing.freshness == RubricStanding::Freshness::noReading
            ? QStringLiteral("No reading yet. Run one from Critique to see where a grader would likely place "
                             "the paper on this criterion.")
            : QStringLiteral("The latest reading didn't place the paper on this criterion.");
        layout->addWidget(briefLabel(text, 12, QFont::Normal, Palette::inkMuted(), true));
    }

    if (hasDescriptors(entry.criterion)) {
        auto *descriptors = new QWidget;
        QVBoxLayout *descriptorsLayout = column(10, descriptors);
        descriptorsLayout->addWidget(rule());
        descriptorsLayout->addWidget(new RubricDescriptorsOnly(entry.criterion, standing.levels));
        layout->addWidget(descriptors);
    }
}

// Builds the row from top to bottom and leaves out parts with nothing to show. The level chip is
// made even without a level and then shows a dash, so a row keeps its chip at the right edge.
RubricCriterionRow::RubricCriterionRow(const RubricStanding::Entry &entry, const RubricStanding &standing,
                                       std::function<void(int)> onSelectParagraph, QWidget *parent)
    : QWidget(parent)
{
    const bool earlier = standing.freshness == RubricStanding::Freshness::earlierDraft;
    QVBoxLayout *layout = column(6, this);

    QHBoxLayout *top = row(8);
    auto *shortName = new CriterionShortNameLabel(entry.shortName);
    // Without an alignment in the row, the name is as tall as its lines at
    // the width it gets; its text starts at its top.
    shortName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    top->addWidget(shortName);
    if (const auto weight = briefWording::rubricWeightText(entry.criterion.weight)) {
        QLabel *share = briefLabel(*weight, 10.5, QFont::Normal, Palette::inkMuted());
        useTabularDigits(share);
        top->addWidget(share, 0, Qt::AlignBaseline);
    }
    top->addStretch(1);
    top->addWidget(new RubricLevelChip(entry.estimatedLevel(), entry.tone(standing.levels), earlier, 11), 0,
                   Qt::AlignVCenter);
    layout->addLayout(top);

    // The full name is shown only if it adds something: "Thesis" beside the short name "thesis"
    // counts as the same and gets no second line.
    if (entry.criterion.name.compare(entry.shortName, Qt::CaseInsensitive) != 0)
        layout->addWidget(briefLabel(entry.criterion.name, 11.5, QFont::Normal, Palette::inkSecondary(), true));

    // Here a line is enough: evidence and next step appear even when the chip has no level.
    // Evidence from an earlier draft is fainter, at 0.6 opacity instead of 0.85.
    if (entry.line) {
        if (!entry.line->evidence.isEmpty())
            layout->addWidget(briefLabel(writerParagraphCitations(entry.line->evidence), 12.5, QFont::Normal,
                                         withOpacity(Palette::ink(), earlier ? 0.6 : 0.85), true, FontDesign::serif));
        if (!entry.line->nextLevel.isEmpty()) {
            QLabel *next = briefLabel(QStringLiteral("Next level: ") + writerParagraphCitations(entry.line->nextLevel),
                                      12, QFont::Normal, Palette::inkSecondary(), true, FontDesign::serif);
            // Changes a copy of the label's own font, so family and size stay. The font change
            // also empties the label's remembered heights, which were measured upright.
            QFont italic = next->font();
            italic.setItalic(true);
            next->setFont(italic);
            layout->addWidget(next);
        }
    }

    // Chips and toggle share one bottom row, made if either is needed; otherwise an empty row
    // would still add the column's spacing.
    const bool chips = entry.line && !entry.line->paragraphs.empty() && onSelectParagraph;
    if (chips || hasDescriptors(entry.criterion)) {
        QHBoxLayout *bottom = row(8);
        if (chips)
            bottom->addWidget(evidenceChips(entry.line->paragraphs, onSelectParagraph));
        if (hasDescriptors(entry.criterion)) {
            m_toggle = new LinkButton(QStringLiteral("Descriptors"));
            m_toggle->setObjectName(QStringLiteral("descriptors-toggle"));
            m_toggle->setFont(TextStyles::sans(11).font());
            connect(m_toggle, &QAbstractButton::clicked, this, &RubricCriterionRow::toggleDescriptors);
            bottom->addWidget(m_toggle);
        }
        bottom->addStretch(1);
        layout->addLayout(bottom);
    }
    // The same condition as for the toggle, so the two pointers are either both set or both null;
    // toggleDescriptors relies on this.
    if (hasDescriptors(entry.criterion)) {
        m_descriptors = new RubricDescriptorsOnly(entry.criterion, standing.levels);
        m_descriptors->setContentsMargins(0, 2, 0, 0);
        // Hidden explicitly, so that showing the row doesn't show it too. A hidden widget takes no
        // room in the layout, and this matches the initial false of m_showing.
        m_descriptors->setVisible(false);
        layout->addWidget(m_descriptors);
    }
}

void RubricCriterionRow::toggleDescriptors()
{
    // The method is public and can be called on a row without descriptors; it then does nothing,
    // and m_showing stays false.
    if (!m_descriptors)
        return;
    m_showing = !m_showing;
    m_descriptors->setVisible(m_showing);
    m_toggle->setText(m_showing ? QStringLiteral("Hide descriptors") : QStringLiteral("Descriptors"));
    // The two captions differ in width, so the layout is told to ask the button for its size
    // again.
    m_toggle->updateGeometry();
}

} // namespace scrivet
