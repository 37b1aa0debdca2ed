/*
 * Builds the page of a finished reading: the draft's paragraphs as rows, with the findings,
 * confirmations and mechanics that name a paragraph stacked in a margin beside it, and the rest in
 * a group below. The constructor and later callers go through rebuild(), which throws the old
 * widgets away and makes new ones from the view model's records, so no card is updated in place.
 * Cards send the writer's edits straight to the view model. The page and the highlight tint are
 * painted by the canvas itself, beneath the rows, and the tint finds its row by paragraph index.
 */
#include "critique/MarginCanvas.h"

#include "core/Text.h"
#include "critique/CritiqueParts.h"
#include "critique/StreamingProgress.h"
#include "critique/core/CritiqueViewModel.h"
#include "design/FeedbackCardActions.h"
#include "design/ManuscriptParagraphText.h"
#include "design/NoteInput.h"
#include "design/SymbolPainter.h"
#include "design/Transitions.h"
#include "design/core/Palette.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/critique/ParagraphCitations.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace scrivet {

using namespace CritiqueParts;

namespace {

// A fixed 8 by 8 ochre pin, put at the end of a card's header when the record is pinned. It
// carries no state: pinning shows once the card is built again.
class PinMark final : public QWidget {
public:
    PinMark() { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, Symbol::pinFill, QRectF(rect()), Palette::ochre());
    }
};

// The accent-coloured seal that heads a confirmation card, where a finding card has its number.
class SealMark final : public QWidget {
public:
    SealMark() { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, Symbol::checkmarkSealFill, QRectF(rect()), Palette::accent());
    }
};

// Adds a small heading with wrapped text under it, 3 px apart. The body goes through
// writerParagraphCitations first, as the summaries do, so paragraph references read the same
// across a card. Callers check that the body is not empty, since the heading would otherwise stand
// alone.
void addLabelledBlock(QVBoxLayout *into, const QString &title, const QString &body)
{
    auto *block = new QVBoxLayout;
    block->setSpacing(3);
    block->addWidget(
        label(title, sans(8.5, QFont::DemiBold, FontDesign::standard, 1), withOpacity(Palette::ink(), 0.42)));
    block->addWidget(label(writerParagraphCitations(body), sans(12, QFont::Normal, FontDesign::serif),
                           withOpacity(Palette::ink(), 0.85), true));
    into->addLayout(block);
}

// The label is made upright and then given an italic copy of its own font, so that size and family
// stay those asked for.
QLabel *italicLabel(const QString &text, double size, double opacity)
{
    QLabel *l = label(text, sans(size, QFont::Normal, FontDesign::serif), withOpacity(Palette::ink(), opacity), true);
    QFont font = l->font();
    font.setItalic(true);
    l->setFont(font);
    return l;
}

// The note field and the chips, or the note alone when read-only.
template <typename Item>
void addNoteArea(QVBoxLayout *into, CritiqueViewModel &viewModel, Item &item, bool readOnly, bool isQueued,
                 const QString &placeholder)
{
    // A read-only card gets no field, no rule and no actions, so nothing on it can change the
    // record. A missing note and an empty one both add nothing, rather than a bare "Your note: ".
    if (readOnly) {
        const std::optional<QString> &note = item.writerNote();
        if (note && !note->isEmpty())
            into->addWidget(italicLabel(QStringLiteral("Your note: ") + *note, 11.5, 0.6));
        return;
    }
    into->addSpacing(4);
    into->addWidget(washRule());
    auto *input = new NoteInput(placeholder);
    // The stored note goes in before noteChanged is connected, so filling the field cannot be
    // taken for an edit and written back to the model.
    input->setNote(item.writerNote());
    // The model is held through a QPointer, so a signal that comes after it is gone does nothing.
    // The record is a plain pointer without such a check: it has to live as long as the card can
    // still send signals.
    QPointer<CritiqueViewModel> model(&viewModel);
    Item *record = &item;
    QObject::connect(input, &NoteInput::noteChanged, input, [model, record](const QString &text) {
        if (model)
            model->setNote(text, *record);
    });
    into->addWidget(input);
    // Pinned and queued are read once, here. The handlers below change the model alone; the card
    // shows the new state after the next rebuild().
    auto *actions = new FeedbackCardActions(item.isPinned(), isQueued);
    QObject::connect(actions, &FeedbackCardActions::addToDiscussion, actions, [model, record] {
        if (model)
            model->toggleDiscussion(*record);
    });
    QObject::connect(actions, &FeedbackCardActions::togglePin, actions, [model, record] {
        if (model)
            model->togglePin(*record);
    });
    QObject::connect(actions, &FeedbackCardActions::dismiss, actions, [model, record] {
        if (model)
            model->dismiss(*record);
    });
    into->addWidget(actions);
}

} // namespace

// Turns a score into words by inclusive lower bounds: 80 is confident and 79 fairly confident, 60
// is fairly confident and 59 tentative, 40 is tentative and 39 low. No score gives an empty
// string, which makeFindingMarginNote takes as the sign to leave the line out.
QString confidenceSentence(std::optional<qint64> score)
{
    if (!score)
        return {};
    if (*score >= 80)
        return QStringLiteral("Scrivet is confident in this read.");
    if (*score >= 60)
        return QStringLiteral("Scrivet is fairly confident in this read.");
    if (*score >= 40)
        return QStringLiteral("A tentative read \u2014 weigh it against your own sense of the draft.");
    return QStringLiteral("A low-confidence read \u2014 one interpretation among others.");
}

// Sorts the findings in one pass: those whose quote is found in this paragraph become tinted
// ranges, the others numbered discs under the text. A finding therefore leaves one trace or the
// other in the prose column, and its number matches the marker on its margin card.
QWidget *makeParagraphProse(const QString &prose, const QList<CritiqueFinding *> &findings)
{
    auto *box = new QWidget;
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    const ManuscriptDisplay display(prose);
    std::vector<TextRange> highlights;
    QList<CritiqueFinding *> unplaced;
    for (CritiqueFinding *finding : findings) {
        std::optional<TextRange> range;
        // A finding without a quote leaves the range empty and ends up among the discs, just like
        // one whose quote is not in this paragraph.
        if (finding->quotedSubstring())
            range = display.displayRange(*finding->quotedSubstring());
        if (range)
            highlights.push_back(*range);
        else
            unplaced.append(finding);
    }
    auto *text = new ManuscriptParagraphText;
    // The ranges are positions in this display's text, not in the raw prose, so the widget must be
    // given the same display they were looked up in.
    text->setDisplay(display, 14, 5, highlights, withOpacity(Palette::ochre(), 0.1));
    stack->addWidget(text);
    if (!unplaced.isEmpty()) {
        auto *discs = new QHBoxLayout;
        discs->setContentsMargins(0, 2, 0, 0);
        discs->setSpacing(6);
        for (const CritiqueFinding *finding : std::as_const(unplaced))
            discs->addWidget(new NumberMarker(finding->number()));
        discs->addStretch();
        stack->addLayout(discs);
    }
    // The margin beside it is often taller than the prose; the stretch takes up the spare height
    // and keeps the text at the top of its row.
    stack->addStretch();
    return box;
}

// Builds the card from the top down and leaves out what the finding lacks: pin, confidence line,
// impact and recommendation each appear only when there is something to show. The category's
// colour is used for both the bar and the heading, so the two have to change together.
QWidget *makeFindingMarginNote(CritiqueViewModel &viewModel, CritiqueFinding &finding, bool readOnly, bool isQueued)
{
    const FindingCategory category = finding.category();
    auto *frame = new LeadingBarFrame(categoryColor(category));
    frame->setObjectName(QStringLiteral("critique-finding-%1").arg(finding.number()));
    auto *stack = new QVBoxLayout(frame);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setSpacing(7);
    head->addWidget(new NumberMarker(finding.number()));
    // A finding may have no critique behind it, and then it counts as not ready. Only the category
    // is put in capitals: a label "Abc" in a ready critique reads "Optional · ABC".
    const bool ready = finding.critique() && finding.critique()->readinessRaw() == QStringLiteral("ready");
    head->addWidget(label((ready ? QStringLiteral("Optional \u00B7 ") : QString()) + categoryLabel(category).toUpper(),
                          sans(9, QFont::DemiBold, FontDesign::standard, 1), categoryColor(category)));
    head->addStretch();
    if (finding.isPinned())
        head->addWidget(new PinMark);
    stack->addLayout(head);
    stack->addWidget(label(writerParagraphCitations(finding.summary()), sans(13, QFont::Normal, FontDesign::serif),
                           Palette::ink(), true));
    const QString confidence = confidenceSentence(finding.confidenceScore());
    if (!confidence.isEmpty()) {
        QLabel *sentence = italicLabel(confidence, 11.5, 0.5);
        // Reading the score here without a check holds because confidenceSentence gives text only
        // when there is a score. The tooltip has the exact number, such as "72 / 100", where the
        // line itself says just "fairly confident".
        sentence->setToolTip(QStringLiteral("Scrivet's confidence this finding is real and correctly diagnosed: ") +
                             QString::number(*finding.confidenceScore()) + QStringLiteral(" / 100"));
        stack->addWidget(sentence);
    }
    if (!finding.readerImpact().isEmpty())
        addLabelledBlock(stack, QStringLiteral("READER IMPACT"), finding.readerImpact());
    if (!finding.recommendation().isEmpty())
        addLabelledBlock(stack, QStringLiteral("RECOMMENDATION"), finding.recommendation());
    addNoteArea(stack, viewModel, finding, readOnly, isQueued,
                QStringLiteral("Add a note (e.g., \"the labels feel earned to me\")"));
    return frame;
}

// The counterpart of makeFindingMarginNote for something that works: a seal and a fixed heading in
// place of number and category, and no confidence or recommendation. The note area is the shared
// template, so both kinds of record need the same note and pin methods.
QWidget *makeConfirmationMarginNote(CritiqueViewModel &viewModel, CritiqueConfirmation &confirmation, bool readOnly,
                                    bool isQueued)
{
    auto *frame = new LeadingBarFrame(Palette::accent());
    frame->setObjectName(QStringLiteral("critique-confirmation-%1").arg(confirmation.number()));
    auto *stack = new QVBoxLayout(frame);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new SealMark);
    head->addWidget(label(QStringLiteral("WORKING \u2014 KEEP"), sans(9, QFont::DemiBold, FontDesign::standard, 1),
                          Palette::accent()));
    head->addStretch();
    if (confirmation.isPinned())
        head->addWidget(new PinMark);
    stack->addLayout(head);
    stack->addWidget(label(writerParagraphCitations(confirmation.summary()), sans(13, QFont::Normal, FontDesign::serif),
                           Palette::ink(), true));
    if (!confirmation.readerImpact().isEmpty())
        addLabelledBlock(stack, QStringLiteral("READER IMPACT"), confirmation.readerImpact());
    addNoteArea(stack, viewModel, confirmation, readOnly, isQueued, QStringLiteral("Add a note"));
    return frame;
}

// The view model is kept by reference and must outlive the canvas. rebuild() comes last because it
// fills m_layout and reads the scope and the read-only flag.
MarginCanvas::MarginCanvas(CritiqueViewModel &viewModel, bool readOnly,
                           std::optional<CritiqueSectionScope> sectionScope, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_readOnly(readOnly)
    , m_scope(std::move(sectionScope))
{
    setObjectName(QStringLiteral("critique-margin-canvas"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(22, 22, 22, 28);
    m_layout->setSpacing(4);
    rebuild();
}

// The row of a zero-based paragraph index, or null when there is none. That covers the -1 m_tinted
// starts with, and an index left over from a longer text after a rebuild.
QWidget *MarginCanvas::row(int paragraph) const
{
    return paragraph >= 0 && paragraph < m_rows.size() ? m_rows.at(paragraph) : nullptr;
}

// Lays everything out anew from the view model's present records. The highlight is left alone, so
// the same paragraph index stays tinted, now on its new row. Pointers got earlier from row() or
// unplacedGroup() must not be used afterwards.
void MarginCanvas::rebuild()
{
    // Deleting a layout item does not delete its widget, so the widget is dealt with first. It is
    // hidden at once because deleteLater waits for the event loop, and until then it would show
    // among the new rows. The delay also lets a rebuild start from a signal of one of these very
    // cards. The layout directly holds just widgets and a spacer, so there are no nested layouts
    // to empty.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // These point at the widgets just given up, so they are reset before anything is built.
    m_rows.clear();
    m_unplaced = nullptr;

    CritiqueResult *reading = m_viewModel.displayedReading();
    const QList<CritiqueFinding *> findings = CritiqueViewModel::undismissedFindings(reading);
    const QList<CritiqueConfirmation *> confirmations = m_viewModel.undismissedConfirmations();
    QList<CritiqueMechanicsItem> mechanics;
    if (reading) {
        if (const auto items = reading->mechanics())
            mechanics = QList<CritiqueMechanicsItem>(items->begin(), items->end());
    }

    m_layout->addWidget(label(m_viewModel.draftTitle(), glyphic(20), Palette::ink()));
    // The count covers the undismissed findings, with the plural for everything but one: "0
    // findings", "1 finding", "2 findings".
    QString summary = QStringLiteral("Draft \u00B7 ") + m_viewModel.wordCountLabel() + QStringLiteral(" \u00B7 ") +
        QString::number(findings.size()) + QStringLiteral(" finding") +
        (findings.size() == 1 ? QString() : QStringLiteral("s"));
    if (m_scope)
        summary += QStringLiteral(" in ") + m_scope->title;
    QLabel *summaryLine =
        label(summary, sans(10, QFont::DemiBold, FontDesign::standard, 0.8), withOpacity(Palette::ink(), 0.4));
    summaryLine->setObjectName(QStringLiteral("critique-canvas-summary"));
    m_layout->addWidget(summaryLine);
    m_layout->addSpacing(18);

    const QStringList paragraphs = text::splitIntoParagraphs(m_viewModel.shownText());
    // Says whether an anchor names a row of this page. It must stay the exact opposite of the
    // matching in the row loop, so that a note is shown either in a margin or below, never twice
    // or not at all. With 5 paragraphs an anchor of 4 is placed, while 5, -1 or none goes below
    // the page.
    const auto placed = [&](const std::optional<qint64> &anchor) {
        return anchor && *anchor >= 0 && *anchor < paragraphs.size();
    };
    for (int p = 0; p < paragraphs.size(); ++p) {
        auto *rowWidget = new QWidget;
        rowWidget->setObjectName(QStringLiteral("critique-paragraph-%1").arg(p));
        auto *line = new QHBoxLayout(rowWidget);
        line->setContentsMargins(0, 4, 0, 14);
        line->setSpacing(24);
        QList<CritiqueFinding *> own;
        // The findings keep their order from the list, and the same selection feeds both the prose
        // marks and the margin cards, so the two always agree.
        for (CritiqueFinding *finding : findings) {
            if (finding->paragraphAnchor() == p)
                own.append(finding);
        }
        QWidget *prose = makeParagraphProse(paragraphs.at(p), own);
        sizeProseColumn(prose);
        line->addWidget(prose, 1);
        auto *margin = new QWidget;
        margin->setFixedWidth(260);
        auto *notes = new QVBoxLayout(margin);
        notes->setContentsMargins(0, 0, 0, 0);
        notes->setSpacing(12);
        for (CritiqueFinding *finding : std::as_const(own))
            notes->addWidget(makeFindingMarginNote(m_viewModel, *finding, m_readOnly,
                                                   m_viewModel.queuedFindingIDs().contains(finding->id())));
        for (CritiqueConfirmation *confirmation : confirmations) {
            if (confirmation->paragraphAnchor() == p)
                notes->addWidget(
                    makeConfirmationMarginNote(m_viewModel, *confirmation, m_readOnly,
                                               m_viewModel.queuedConfirmationIDs().contains(confirmation->id())));
        }
        QList<CritiqueMechanicsItem> ownMechanics;
        for (const CritiqueMechanicsItem &item : std::as_const(mechanics)) {
            if (item.paragraph == p)
                ownMechanics.append(item);
        }
        // The group can be null, when there is nothing to show, so it is tested before it is
        // added. The loose mechanics below are handled the same way.
        if (QWidget *group = makeMechanicsGroup(ownMechanics))
            notes->addWidget(group);
        notes->addStretch();
        line->addWidget(margin);
        line->addStretch();
        // Both ends of the scope count as inside: a scope from 3 to 5 leaves rows 3, 4 and 5 at
        // full strength and fades 2 and 6. Faded rows keep their cards and stay usable. The row
        // takes ownership of the effect.
        if (m_scope && (p < m_scope->firstParagraph || p > m_scope->lastParagraph)) {
            auto *fade = new QGraphicsOpacityEffect;
            fade->setOpacity(0.38);
            rowWidget->setGraphicsEffect(fade);
        }
        m_layout->addWidget(rowWidget);
        // Every paragraph adds one row in order, even one without notes, so that the position in
        // m_rows is the paragraph index row() relies on.
        m_rows.append(rowWidget);
    }

    // Notes that name no paragraph of this text are shown under the page
    // rather than counted and lost.
    QList<QWidget *> loose;
    for (CritiqueFinding *finding : findings) {
        if (!placed(finding->paragraphAnchor()))
            loose.append(makeFindingMarginNote(m_viewModel, *finding, m_readOnly,
                                               m_viewModel.queuedFindingIDs().contains(finding->id())));
    }
    for (CritiqueConfirmation *confirmation : confirmations) {
        if (!placed(confirmation->paragraphAnchor()))
            loose.append(makeConfirmationMarginNote(m_viewModel, *confirmation, m_readOnly,
                                                    m_viewModel.queuedConfirmationIDs().contains(confirmation->id())));
    }
    // Mechanics without a row are gathered first and become one group after the loose findings and
    // confirmations, the same order as in a margin.
    QList<CritiqueMechanicsItem> looseMechanics;
    for (const CritiqueMechanicsItem &item : std::as_const(mechanics)) {
        if (!placed(item.paragraph))
            looseMechanics.append(item);
    }
    if (QWidget *group = makeMechanicsGroup(looseMechanics))
        loose.append(group);
    if (!loose.isEmpty()) {
        m_unplaced = new QWidget;
        m_unplaced->setObjectName(QStringLiteral("critique-unplaced"));
        auto *group = new QVBoxLayout(m_unplaced);
        group->setContentsMargins(0, 10, 0, 0);
        group->setSpacing(12);
        group->addWidget(washRule());
        group->addWidget(label(QStringLiteral("NOT TIED TO A PARAGRAPH"),
                               sans(9, QFont::DemiBold, FontDesign::standard, 1), withOpacity(Palette::ink(), 0.45)));
        auto *grid = new QHBoxLayout;
        grid->setSpacing(24);
        auto *column = new QVBoxLayout;
        column->setSpacing(12);
        for (QWidget *note : std::as_const(loose)) {
            // In a row the margin widget sets the 260 px width; these notes have no such parent,
            // so each is given it directly.
            note->setFixedWidth(260);
            column->addWidget(note);
        }
        // The empty gap takes the place and the stretch the prose has in a row, so the loose notes
        // line up under the margin column.
        grid->addWidget(proseColumnGap(), 1);
        grid->addLayout(column);
        grid->addStretch();
        group->addLayout(grid);
        m_layout->addWidget(m_unplaced);
    }
    update();
}

// Clearing keeps m_tinted, because the fade still needs to know which row to paint. It starts from
// the present strength: cleared at 1 it runs from 1 to 0, and cleared again at 0.3 it goes on from
// 0.3 instead of jumping back to full.
void MarginCanvas::setHighlightedParagraph(std::optional<int> paragraph)
{
    m_highlighted = paragraph;
    if (paragraph)
        m_tinted = *paragraph;
    // A new highlight shows at once; a cleared one fades over 0.4 s.
    transitions::ease(this, "paragraphTint", paragraph ? 1.0 : m_tint, paragraph ? 1.0 : 0.0, paragraph ? 0 : 400,
                      QEasingCurve::OutQuad, [this](double value) {
                          m_tint = value;
                          update();
                      });
}

// Child widgets paint after their parent, so the page and the tint lie under the text and the
// cards. The row may be null here, when nothing was highlighted yet or the paragraph is gone.
void MarginCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintCanvasPage(painter, rect(), row(m_tinted), m_tint, 10);
}

} // namespace scrivet
