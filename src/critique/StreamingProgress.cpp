/*
 * Shows a reading while it streams in: a header with the findings count, a section bar, and one of
 * three sections, namely the draft with cards in its margin, the reader's experience, and the
 * rubric. StreamingCanvas listens to the view model itself and places each card as it arrives,
 * while StreamingProgress redraws the rest from the aggregate in refresh(). Live changes are
 * limited to one refresh a frame, and costlier parts are rebuilt only when what they show has
 * changed. In the canvas, rows have to exist before cards are placed, because a card finds its
 * place by its paragraph's index.
 */
#include "critique/StreamingProgress.h"

#include "core/Preferences.h"
#include "core/Text.h"
#include "critique/CritiqueBars.h"
#include "critique/CritiquePanels.h"
#include "critique/CritiqueParts.h"
#include "critique/ReaderExperienceViews.h"
#include "critique/core/CritiqueScreenText.h"
#include "critique/core/CritiqueViewModel.h"
#include "design/BusyIndicator.h"
#include "design/FocusRingOverlay.h"
#include "design/LongText.h"
#include "design/ManuscriptParagraphText.h"
#include "design/StyledLabel.h"
#include "design/SymbolPainter.h"
#include "design/Transitions.h"
#include "design/core/Palette.h"
#include "model/critique/ParagraphCitations.h"
#include "workspace/BooleanPreference.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace scrivet {

using namespace CritiqueParts;

namespace {

// The findings count. A new number rolls in from below as the old one
// rolls up and out, on a light spring of 0.35 s.
class RollingCount final : public QLabel {
public:
    using QLabel::QLabel;

    // Called on each refresh of the screen, so an unchanged number returns at once and a roll
    // under way is not started again.
    void rollTo(const QString &number)
    {
        if (number == text())
            return;
        // The outgoing number is kept before the label's text is replaced, because both are drawn
        // during the roll.
        m_previous = text();
        setText(number);
        transitions::ease(this, "countRoll", 0.0, 1.0, 350, QEasingCurve::OutBack, [this](double value) {
            m_progress = value;
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // At rest the value is 1.0 and the label paints itself. The test is for equality because
        // the OutBack curve goes past 1.0 before it settles, and those frames are still part of
        // the roll.
        if (m_progress == 1.0) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QRectF box = contentsRect();
        // In a box 40 high at progress 0.25 the old number has risen by 10 at opacity 0.75, and
        // the new one is 30 below its place at 0.25.
        const double rise = box.height() * m_progress;
        // The overshoot would take the opacities below 0 and above 1, so both are clamped; the
        // positions are not, which gives the spring.
        painter.setOpacity(std::clamp(1.0 - m_progress, 0.0, 1.0));
        painter.drawText(box.translated(0, -rise), int(alignment()), m_previous);
        painter.setOpacity(std::clamp(m_progress, 0.0, 1.0));
        painter.drawText(box.translated(0, box.height() - rise), int(alignment()), text());
    }

private:
    QString m_previous;
    double m_progress = 1.0;
};

// A small symbol drawn at a size in a colour.
class SymbolView final : public QWidget {
public:
    SymbolView(Symbol symbol, int size, const QColor &color) : m_symbol(symbol), m_color(color)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, m_symbol, QRectF(rect()), m_color);
    }

private:
    Symbol m_symbol;
    QColor m_color;
};

// Makes a card's frame and hands its column back through `content`. The frame owns the column, and
// the caller fills it and names the frame.
QWidget *card(const QColor &bar, QVBoxLayout *&content, int spacing)
{
    auto *frame = new LeadingBarFrame(bar);
    content = new QVBoxLayout(frame);
    content->setContentsMargins(12, 12, 12, 12);
    content->setSpacing(spacing);
    // Its height is its text's at the margin's width. Held to its size hint,
    // which is laid out at the hint's own wider width, a card whose lines
    // wrap more in the margin would be cut.
    return frame;
}

} // namespace

// --- Header.

StreamingProgressHeader::StreamingProgressHeader(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("critique-progress-header"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 12, 24, 12);
    row->setSpacing(18);

    m_countGroup = new QWidget;
    auto *group = new QHBoxLayout(m_countGroup);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(10);
    // setState() casts this label back to RollingCount, so no other kind of label may stand here.
    m_count = new RollingCount(QStringLiteral("0"));
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(glyphic(40).font());
    setLabelColor(m_count, Palette::inkMuted());
    m_count->setObjectName(QStringLiteral("critique-progress-count"));
    // Room for two digits from the start keeps the words beside the count still when 9 becomes 10.
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(QStringLiteral("00")));
    group->addWidget(m_count, 0, Qt::AlignBaseline);
    auto *words = new QVBoxLayout;
    words->setSpacing(3);
    m_noun = label(QStringLiteral("findings so far"), glyphic(17), Palette::ink());
    words->addWidget(m_noun);
    auto *activityRow = new QHBoxLayout;
    activityRow->setSpacing(6);
    activityRow->addWidget(new BusyIndicator(nullptr, 10, Palette::inkSecondary()));
    TextStyle italic = sans(12, QFont::Normal, FontDesign::serif);
    m_activity = label(QString(), italic, Palette::inkSecondary());
    QFont activityFont = m_activity->font();
    activityFont.setItalic(true);
    m_activity->setFont(activityFont);
    m_activity->setObjectName(QStringLiteral("critique-progress-activity"));
    activityRow->addWidget(m_activity);
    activityRow->addStretch();
    words->addLayout(activityRow);
    group->addLayout(words);
    row->addWidget(m_countGroup);
    row->addStretch(1);

    m_reading = label(QString(), sans(13, QFont::Normal, FontDesign::serif), withOpacity(Palette::ink(), 0.55));
    m_reading->setObjectName(QStringLiteral("critique-progress-reading"));
    m_reading->setMinimumWidth(40);
    // With its own width ignored, a long section title cannot widen the header; the label takes
    // what the stretch gives it, and at least 40.
    m_reading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_reading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_reading, 2);

    m_stop = new CritiqueButton(QStringLiteral("Stop"), sans(12, QFont::Medium), Palette::accent(), QColor(),
                                QMarginsF(4, 4, 4, 4));
    m_stop->setObjectName(QStringLiteral("critique-progress-stop"));
    connect(m_stop, &QAbstractButton::clicked, this, &StreamingProgressHeader::stopRequested);
    row->addWidget(m_stop);
}

// Brings the whole header up to date in one call. A section run names its section throughout,
// while a run of the whole draft shows its line only until the verdict is in and then leaves it
// empty.
void StreamingProgressHeader::setState(int count, bool verdictIn, const QString &activity,
                                       const std::optional<QString> &sectionTitle)
{
    static_cast<RollingCount *>(m_count)->rollTo(QString::number(count));
    setLabelColor(m_count, count < 1 ? Palette::inkMuted() : Palette::accent());
    m_noun->setText(count == 1 ? QStringLiteral("finding so far") : QStringLiteral("findings so far"));
    m_activity->setText(activity);
    QString line;
    if (sectionTitle)
        line = QStringLiteral("Reading the whole paper, reporting on ") + *sectionTitle;
    else if (!verdictIn)
        line = QStringLiteral("Scrivet is reading your draft as your reader");
    // Shortened in the middle to fit the label's width at the time of the call, with 40 as the
    // least to measure against. The tooltip and the accessible name keep the full line.
    m_reading->setText(m_reading->fontMetrics().elidedText(line, Qt::ElideMiddle, std::max(40, m_reading->width())));
    m_reading->setToolTip(line);
    m_reading->setAccessibleName(line);
    // Read out as one sentence in place of the separate labels, such as "1 finding so far. " or "3
    // findings so far. " followed by the activity.
    m_countGroup->setAccessibleName(QString::number(count) + QStringLiteral(" finding") +
                                    (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" so far. ") +
                                    activity);
}

void StreamingProgressHeader::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Palette::card());
}

// --- Cards.

QWidget *makeStreamingFindingCard(const ParsedFinding &finding)
{
    QVBoxLayout *content = nullptr;
    // The bar, and the label in the card's head, take the colour of the finding's category.
    QWidget *frame = card(categoryColor(finding.category), content, 8);
    frame->setObjectName(QStringLiteral("critique-streaming-finding-%1").arg(finding.number));
    auto *head = new QHBoxLayout;
    head->setSpacing(7);
    head->addWidget(new NumberMarker(finding.number));
    head->addWidget(label(categoryLabel(finding.category).toUpper(), sans(9, QFont::DemiBold, FontDesign::standard, 1),
                          categoryColor(finding.category)));
    // The note tag appears only for a finding that carries a note anchor.
    if (finding.noteAnchor)
        head->addWidget(label(QStringLiteral("NOTE ") + QString::number(*finding.noteAnchor),
                              sans(9, QFont::DemiBold, FontDesign::standard, 1), withOpacity(Palette::ink(), 0.45)));
    head->addStretch();
    content->addLayout(head);
    // The parsed finding keeps the model's paragraph numbers; the card shows
    // the writer's, as the finished reading does.
    content->addWidget(label(writerParagraphCitations(finding.summary), sans(13, QFont::Normal, FontDesign::serif),
                             Palette::ink(), true));
    content->addWidget(label(writerParagraphCitations(finding.recommendation),
                             sans(12, QFont::Normal, FontDesign::serif), withOpacity(Palette::ink(), 0.75), true));
    return frame;
}

QWidget *makeStreamingConfirmationCard(const ParsedConfirmation &confirmation)
{
    QVBoxLayout *content = nullptr;
    // Confirmations have no category, so the bar, seal and heading all use the accent.
    QWidget *frame = card(Palette::accent(), content, 6);
    frame->setObjectName(QStringLiteral("critique-streaming-confirmation-%1").arg(confirmation.number));
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new SymbolView(Symbol::checkmarkSealFill, 10, Palette::accent()));
    head->addWidget(label(QStringLiteral("WORKING \u2014 KEEP"), sans(9, QFont::DemiBold, FontDesign::standard, 1),
                          Palette::accent()));
    head->addStretch();
    content->addLayout(head);
    content->addWidget(label(writerParagraphCitations(confirmation.summary), sans(13, QFont::Normal, FontDesign::serif),
                             Palette::ink(), true));
    return frame;
}

namespace {

// The thin outline of the mechanics box.
class OutlinedBox final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withOpacity(Palette::ink(), 0.08), 0.5));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 4, 4);
    }
};

QString mechanicsKindLabel(CritiqueMechanicsItem::Kind kind)
{
    switch (kind) {
    case CritiqueMechanicsItem::Kind::grammar: return QStringLiteral("Grammar");
    case CritiqueMechanicsItem::Kind::punctuation: return QStringLiteral("Punctuation");
    case CritiqueMechanicsItem::Kind::citation: return QStringLiteral("Citation");
    }
    // Reached only by a value outside the three kinds. With no default case above, a compiler can
    // warn when a kind is added and not handled.
    return QStringLiteral("Grammar");
}

} // namespace

// Gives null for an empty list, so callers have to test the result before placing it. Otherwise
// the items stand in the order of the list.
QWidget *makeMechanicsGroup(const QList<CritiqueMechanicsItem> &items)
{
    if (items.isEmpty())
        return nullptr;
    auto *box = new OutlinedBox;
    box->setObjectName(QStringLiteral("critique-mechanics"));
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins(10, 8, 10, 8);
    stack->setSpacing(8);
    stack->addWidget(label(QStringLiteral("MECHANICS"), sans(8.5, QFont::DemiBold, FontDesign::standard, 1),
                           withOpacity(Palette::ink(), 0.4)));
    for (const CritiqueMechanicsItem &item : items) {
        auto *one = new QVBoxLayout;
        one->setSpacing(2);
        QString kind = mechanicsKindLabel(item.kind);
        if (item.note)
            kind += QStringLiteral(" \u00B7 note ") + *item.note;
        one->addWidget(label(kind, sans(10, QFont::Medium), withOpacity(Palette::ink(), 0.45), true));
        // The quoted text is struck through above the fix that replaces it. An item without a
        // quote goes straight from its kind to its fix.
        if (!item.quote.isEmpty()) {
            QLabel *quote = label(item.quote, sans(11.5, QFont::Normal, FontDesign::serif),
                                  withOpacity(Palette::ink(), 0.55), true);
            QFont struck = quote->font();
            struck.setStrikeOut(true);
            quote->setFont(struck);
            one->addWidget(quote);
        }
        one->addWidget(label(QStringLiteral("\u2192 ") + item.fix, sans(11.5, QFont::Normal, FontDesign::serif),
                             withOpacity(Palette::ink(), 0.75), true));
        // Only the issue has its paragraph numbers turned into the writer's; the quote and the fix
        // are shown as they come.
        one->addWidget(
            label(writerParagraphCitations(item.issue), sans(10.5), withOpacity(Palette::ink(), 0.45), true));
        stack->addLayout(one);
    }
    return box;
}

// --- Canvas.

StreamingCanvas::StreamingCanvas(CritiqueViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("critique-streaming-canvas"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(22, 22, 22, 28);
    m_layout->setSpacing(4);
    // Holds the cards that have no row to stand beside. It stays last in the layout, since
    // buildRows() inserts the rows in front of it, and hidden until it has a card.
    m_unplaced = new QWidget;
    m_unplaced->setObjectName(QStringLiteral("critique-unplaced"));
    auto *group = new QVBoxLayout(m_unplaced);
    group->setContentsMargins(0, 10, 0, 0);
    group->setSpacing(12);
    group->addWidget(washRule());
    group->addWidget(label(QStringLiteral("NOT TIED TO A PARAGRAPH"), sans(9, QFont::DemiBold, FontDesign::standard, 1),
                           withOpacity(Palette::ink(), 0.45)));
    auto *indent = new QHBoxLayout;
    indent->setSpacing(24);
    // A gap in place of the prose, with the spacing of 24 and the card width of 260 used in
    // buildRows(), lines these cards up with those in the margins.
    indent->addWidget(proseColumnGap(), 1);
    auto *cards = new QWidget;
    cards->setFixedWidth(260);
    m_unplacedCards = new QVBoxLayout(cards);
    m_unplacedCards->setContentsMargins(0, 0, 0, 0);
    m_unplacedCards->setSpacing(10);
    indent->addWidget(cards);
    indent->addStretch();
    group->addLayout(indent);
    m_layout->addWidget(m_unplaced);
    m_unplaced->hide();
    // The rows come first because layMargins() finds them by index. It then lays whatever the
    // aggregate already holds, so a canvas made in the middle of a reading starts complete.
    buildRows();
    layMargins();
    // New rows start with empty margins, so the cards have to be laid again from the aggregate.
    connect(&viewModel, &CritiqueViewModel::draftBodyChanged, this, [this] {
        buildRows();
        layMargins();
    });
    // A card that arrives unrolls beside its paragraph, comes in from the
    // trailing edge and fades in: a finding over 0.4 s, growing from 0.96 of
    // its size, a confirmation over 0.25 s.
    connect(&viewModel, &CritiqueViewModel::findingAppended, this,
            [this](int index) { enter(placeFinding(index), 400, QEasingCurve::OutCubic, 0.96); });
    connect(&viewModel, &CritiqueViewModel::confirmationAppended, this,
            [this](int index) { enter(placeConfirmation(index), 250, QEasingCurve::OutQuad, 1.0); });
    // Mechanics are grouped by paragraph, so a new item rebuilds its paragraph's group instead of
    // adding a card, and does so without an entrance.
    connect(&viewModel, &CritiqueViewModel::mechanicsAppended, this, [this](int index) {
        // The item has to be in the aggregate by the time the signal is sent, as it is looked up
        // by index here.
        const std::optional<qint64> paragraph = m_viewModel.aggregate().mechanics.at(index).paragraph;
        if (paragraph)
            layMechanics(int(*paragraph));
    });
    connect(&viewModel, &CritiqueViewModel::aggregateReset, this, &StreamingCanvas::layMargins);
}

// Gives null for an index outside the current rows, which lets callers pass a paragraph number
// without checking it first.
QWidget *StreamingCanvas::row(int paragraph) const
{
    return paragraph >= 0 && paragraph < m_rows.size() ? m_rows.at(paragraph).widget : nullptr;
}

void StreamingCanvas::buildRows()
{
    // An unchanged draft keeps its rows. The count of builds is tested too, so the first call
    // always builds, even for a draft equal to the starting value of m_builtFor.
    if (m_builtFor == m_viewModel.draftBody() && m_rowBuilds > 0)
        return;
    m_builtFor = m_viewModel.draftBody();
    ++m_rowBuilds;
    // Deleting a row's widget takes it out of the canvas layout and destroys its margin and cards
    // with it, so the Row entries must not be used afterwards.
    for (const Row &row : std::as_const(m_rows))
        delete row.widget;
    m_rows.clear();
    const QStringList paragraphs = text::splitIntoParagraphs(m_builtFor);
    for (int i = 0; i < paragraphs.size(); ++i) {
        Row row;
        row.widget = new QWidget;
        row.widget->setObjectName(QStringLiteral("critique-paragraph-%1").arg(i));
        auto *line = new QHBoxLayout(row.widget);
        line->setContentsMargins(0, 0, 0, 14);
        line->setSpacing(24);
        auto *prose = new ManuscriptParagraphText;
        prose->setDisplay(ManuscriptDisplay(paragraphs.at(i)), 14, 5, {}, withOpacity(Palette::ochre(), 0.1));
        sizeProseColumn(prose);
        line->addWidget(prose, 1);
        auto *margin = new QWidget;
        margin->setFixedWidth(260);
        row.margin = new QVBoxLayout(margin);
        row.margin->setContentsMargins(0, 0, 0, 0);
        row.margin->setSpacing(10);
        // Keeps the cards at the top of the margin. It must stay the last item: cards are inserted
        // by index in front of it, and layMargins() counts on it being there.
        row.margin->addStretch();
        line->addWidget(margin);
        line->addStretch();
        // Inserting at the place of the unplaced group keeps the rows in the draft's order with
        // that group after them.
        m_layout->insertWidget(m_layout->indexOf(m_unplaced), row.widget);
        m_rows.append(row);
    }
    // Fresh widgets carry no effect, so the fade outside the section has to be applied again.
    applyScope();
}

// Fades the paragraphs outside the section being read. Both ends belong to the section: with first
// 2 and last 4, rows 2, 3 and 4 stay full and rows 1 and 5 are faded. Without a scope no row is
// faded.
void StreamingCanvas::applyScope()
{
    const std::optional<CritiqueSectionScope> &scope = m_viewModel.runSectionScope();
    for (int i = 0; i < m_rows.size(); ++i) {
        const bool inside = !scope || (i >= scope->firstParagraph && i <= scope->lastParagraph);
        if (inside) {
            // Setting a null effect removes and deletes an earlier one; a new effect likewise
            // replaces the old and is owned by the widget.
            m_rows.at(i).widget->setGraphicsEffect(nullptr);
        } else {
            auto *fade = new QGraphicsOpacityEffect;
            fade->setOpacity(0.38);
            m_rows.at(i).widget->setGraphicsEffect(fade);
        }
    }
}

// Empties the margins and lays the cards again from the aggregate. It serves the first build, a
// changed draft and a reset aggregate; the cards appear at once, without the entrance that newly
// arrived ones get.
void StreamingCanvas::layMargins()
{
    for (Row &row : m_rows) {
        // Stops at the one item left, the stretch added in buildRows(). A layout item does not own
        // its widget, so each is deleted separately.
        while (row.margin->count() > 1) {
            QLayoutItem *item = row.margin->takeAt(0);
            delete item->widget();
            delete item;
        }
        // The counts double as insertion positions, so they must return to zero together with the
        // cards.
        row.findings = row.confirmations = 0;
        // The loop above has already deleted the group's widget. Clearing the pointer keeps
        // layMechanics() from deleting it a second time.
        row.mechanics = nullptr;
    }
    while (QLayoutItem *item = m_unplacedCards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_unplaced->hide();
    const CritiqueAggregate &aggregate = m_viewModel.aggregate();
    for (int i = 0; i < aggregate.findings.size(); ++i)
        placeFinding(i);
    for (int i = 0; i < aggregate.confirmations.size(); ++i)
        placeConfirmation(i);
    // Gathering the paragraphs in a set builds each group once, however many items it holds; items
    // without a paragraph are left out.
    QSet<int> withMechanics;
    for (const CritiqueMechanicsItem &item : aggregate.mechanics) {
        if (item.paragraph)
            withMechanics.insert(int(*item.paragraph));
    }
    for (int paragraph : std::as_const(withMechanics))
        layMechanics(paragraph);
    // A reset can come with a different section, so the fades are worked out again.
    applyScope();
}

// Makes the card for one finding of the aggregate and returns it, so that the caller can animate
// it. A finding with no anchor, or with one outside the rows, goes to the unplaced group and is
// not dropped.
QWidget *StreamingCanvas::placeFinding(int index)
{
    const ParsedFinding &finding = m_viewModel.aggregate().findings.at(index);
    QWidget *card = makeStreamingFindingCard(finding);
    if (!finding.paragraphAnchor || *finding.paragraphAnchor < 0 || *finding.paragraphAnchor >= m_rows.size()) {
        addUnplaced(card);
        return card;
    }
    Row &row = m_rows[int(*finding.paragraphAnchor)];
    // A margin is ordered as findings, confirmations, mechanics. With two findings already there
    // the new card goes in at index 2, ahead of any confirmation, and the count becomes 3.
    row.margin->insertWidget(row.findings++, card);
    return card;
}

QWidget *StreamingCanvas::placeConfirmation(int index)
{
    const ParsedConfirmation &confirmation = m_viewModel.aggregate().confirmations.at(index);
    QWidget *card = makeStreamingConfirmationCard(confirmation);
    if (!confirmation.paragraphAnchor || *confirmation.paragraphAnchor < 0 ||
        *confirmation.paragraphAnchor >= m_rows.size()) {
        addUnplaced(card);
        return card;
    }
    Row &row = m_rows[int(*confirmation.paragraphAnchor)];
    // Goes after the findings and earlier confirmations: with two findings and one confirmation
    // the index is 3, in front of the mechanics group.
    row.margin->insertWidget(row.findings + row.confirmations++, card);
    return card;
}

// The card is already in its layout when this is called. Hiding it first keeps it from being seen
// at full size before its entrance begins.
void StreamingCanvas::enter(QWidget *card, int durationMs, QEasingCurve::Type curve, double growFrom)
{
    card->hide();
    transitions::arrive(card, durationMs, curve, growFrom);
}

void StreamingCanvas::addUnplaced(QWidget *card)
{
    m_unplacedCards->addWidget(card);
    // The first card brings up the rule and the heading with it.
    m_unplaced->show();
}

// Replaces a paragraph's group with one built from all of its items so far. A paragraph outside
// the rows is passed over.
void StreamingCanvas::layMechanics(int paragraph)
{
    if (paragraph < 0 || paragraph >= m_rows.size())
        return;
    Row &row = m_rows[paragraph];
    // Deleting the widget also takes it out of the margin, so the position below counts cards
    // only. For a first group the pointer is null and this does nothing.
    delete row.mechanics;
    QList<CritiqueMechanicsItem> items;
    for (const CritiqueMechanicsItem &item : m_viewModel.aggregate().mechanics) {
        // An item without a paragraph never matches, as an empty optional is unequal to any
        // number.
        if (item.paragraph == paragraph)
            items.append(item);
    }
    row.mechanics = makeMechanicsGroup(items);
    // With no items the group is null and nothing is inserted.
    if (row.mechanics)
        row.margin->insertWidget(row.findings + row.confirmations, row.mechanics);
}

void StreamingCanvas::setHighlightedParagraph(std::optional<int> paragraph)
{
    m_highlighted = paragraph;
    update();
}

void StreamingCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The lit row is looked up by number at each paint, not kept as a pointer, so it stays valid
    // when buildRows() has replaced the rows.
    paintCanvasPage(painter, rect(), m_highlighted ? row(*m_highlighted) : nullptr, 1.0, 0);
}

// --- Screen.

namespace {

// Remembers across readings whether the paper check is collapsed.
const QString waitCollapsedKey = QStringLiteral("critique.paperCheck.waitCollapsed");

} // namespace

StreamingProgress::StreamingProgress(CritiqueViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("critique-streaming"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_header = new StreamingProgressHeader;
    stack->addWidget(m_header);
    stack->addWidget(washRule());
    m_sectionBar = new CritiqueSectionBar([this](CritiqueSection section) { m_viewModel.showSection(section); });
    stack->addWidget(m_sectionBar);
    stack->addWidget(washRule());

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("critique-streaming-scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    new FocusRingOverlay(m_scroll, 0);
    auto *column = new QWidget;
    column->setAutoFillBackground(false);
    auto *content = new QVBoxLayout(column);
    content->setContentsMargins(28, 22, 28, 22);
    content->setSpacing(12);

    // The three sections share one scrolled column, and showActiveSection() decides which of them
    // is visible.
    m_findings = new QWidget;
    auto *findings = new QVBoxLayout(m_findings);
    findings->setContentsMargins(0, 0, 0, 0);
    m_canvas = new StreamingCanvas(viewModel);
    findings->addWidget(m_canvas);
    content->addWidget(m_findings);

    m_readerExperience = new QWidget;
    m_experienceLayout = new QVBoxLayout(m_readerExperience);
    m_experienceLayout->setContentsMargins(0, 0, 0, 0);
    m_experienceLayout->setSpacing(12);
    m_headline = makeHeadlineRead(QString());
    // Only the outer widget is returned, so the label is found by its object name. refresh() tests
    // the pointer before using it.
    m_headlineText = m_headline->findChild<QLabel *>(QStringLiteral("critique-headline-text"));
    m_experienceLayout->addWidget(m_headline);
    m_experience = new StreamingReaderExperience([this](int paragraph) { selectParagraph(paragraph); });
    m_experienceLayout->addWidget(m_experience);
    m_experienceWaiting =
        makeSectionPlaceholder(QStringLiteral("The reader's experience appears here as Scrivet writes it."));
    m_experienceWaiting->setObjectName(QStringLiteral("critique-placeholder-reader-experience"));
    m_experienceLayout->addWidget(m_experienceWaiting);
    content->addWidget(m_readerExperience);

    m_rubric = new QWidget;
    m_rubricLayout = new QVBoxLayout(m_rubric);
    m_rubricLayout->setContentsMargins(0, 0, 0, 0);
    m_rubricLayout->setSpacing(12);
    m_rubricWaiting = makeSectionPlaceholder(QStringLiteral("The rubric estimate is written after the findings."));
    m_rubricWaiting->setObjectName(QStringLiteral("critique-placeholder-rubric"));
    m_rubricLayout->addWidget(m_rubricWaiting);
    content->addWidget(m_rubric);
    content->addStretch();
    m_scroll->setWidget(column);
    paintOnPaper(m_scroll);
    stack->addWidget(m_scroll, 1);

    // Stop ends the requirements audit as well as the reading.
    connect(m_header, &StreamingProgressHeader::stopRequested, this, [this] {
        m_viewModel.stopReading();
        m_viewModel.cancelRequirementsAudit();
    });
    m_refreshLater.setSingleShot(true);
    connect(&m_refreshLater, &QTimer::timeout, this, &StreamingProgress::refresh);
    // Only this signal goes through the frame limit; a changed aggregate or a new finding
    // refreshes at once.
    connect(&viewModel, &CritiqueViewModel::liveChanged, this, &StreamingProgress::refreshWithinFrame);
    connect(&viewModel, &CritiqueViewModel::aggregateChanged, this, &StreamingProgress::refresh);
    connect(&viewModel, &CritiqueViewModel::findingAppended, this, &StreamingProgress::refresh);
    connect(&viewModel, &CritiqueViewModel::auditChanged, this, &StreamingProgress::refreshPaperCheck);
    connect(&viewModel, &CritiqueViewModel::activeSectionChanged, this, &StreamingProgress::showActiveSection);
    // The canvas has laid itself by now. These calls fill the rest of the screen from the view
    // model's present state, so it can be opened at any point of a reading.
    refresh();
    refreshPaperCheck();
    showActiveSection();
    if (const std::optional<CritiqueSectionScope> &scope = viewModel.runSectionScope()) {
        const int first = int(scope->firstParagraph);
        // For a section run the view starts at the section's first paragraph. This waits a turn
        // because the widgets have no final geometry during construction.
        QTimer::singleShot(0, this, [this, first] {
            if (QWidget *row = m_canvas->row(first)) {
                // Makes the pending layout happen now, so that the row's position read on the next
                // line is its real one.
                m_scroll->widget()->layout()->activate();
                m_scroll->verticalScrollBar()->setValue(row->mapTo(m_scroll->widget(), QPoint(0, 0)).y());
            }
        });
    }
}

void StreamingProgress::refreshWithinFrame()
{
    // Every delta of the reading changes what is live; the screen follows
    // once a frame.
    constexpr qint64 frameMs = 16;
    // A refresh is already due, and it will read the newest state when it runs.
    if (m_refreshLater.isActive())
        return;
    // Before the first refresh the clock is not running, which counts as a full frame gone by.
    // After that, 20 ms since the last refresh means refreshing now, and 5 ms means a timer for
    // the remaining 11.
    const qint64 since = m_lastRefresh.isValid() ? m_lastRefresh.elapsed() : frameMs;
    if (since >= frameMs)
        refresh();
    else
        m_refreshLater.start(int(frameMs - since));
}

// Brings the header, the section bar, the reader's experience and the rubric in line with the view
// model. It may run once a frame, so whatever is costly to lay out is first compared with what is
// already shown.
void StreamingProgress::refresh()
{
    // This call does the work of any refresh still waiting, so the timer is stopped and the frame
    // is counted from here.
    m_refreshLater.stop();
    m_lastRefresh.start();
    const CritiqueAggregate &aggregate = m_viewModel.aggregate();
    const std::optional<CritiqueSectionScope> &scope = m_viewModel.runSectionScope();
    // A readiness value is what the header takes as the verdict being in.
    m_header->setState(int(aggregate.findings.size()), aggregate.readiness.has_value(),
                       CritiqueViewModel::liveStatusText(m_viewModel.currentSection(), m_viewModel.readerNoun()),
                       scope ? std::optional<QString>(scope->title) : std::nullopt);
    const QSet<QString> &completed = m_viewModel.completedSections();
    const std::optional<CritiqueViewModel::LiveSection> &live = m_viewModel.liveSection();

    CritiqueSectionBar::State bar;
    bar.sections = critiqueScreen::offeredSections(m_viewModel.isAcademicPaper());
    bar.active = m_viewModel.activeSection();
    bar.findingsCount = qint64(aggregate.findings.size());
    bar.liveSection = critiqueScreen::liveSectionForBar(live);
    bar.readiness = aggregate.readiness;
    bar.readinessNote = aggregate.readinessNote;
    m_sectionBar->setState(bar);

    // The reader's experience: headline, blocks, letter, or the placeholder.
    const std::optional<QString> argument = critiqueScreen::centralArgumentText(aggregate, completed, live);
    m_headline->setVisible(argument.has_value());
    // Laid out again with every change, the headline shows the first page of
    // a long argument while the reading streams.
    const QString headline = argument ? text::truncated(*argument, LongText::pageLength) : QString();
    // Setting the same text would have the long headline laid out again for nothing.
    if (argument && m_headlineText && m_headlineText->text() != headline)
        m_headlineText->setText(headline);
    const bool started = critiqueScreen::readerExperienceStarted(completed, live);
    m_experience->setVisible(started);
    if (started)
        m_experience->setState(aggregate, completed, live);
    if (critiqueScreen::streamingLetterText(aggregate, completed) && !m_letter && !m_letterQueued) {
        // The letter closes the reading: built a turn later, it is not built
        // at all when the finished reading replaces this screen at once.
        m_letterQueued = true;
        // The two tests above and this flag, which is set before the timer starts, let refreshes
        // in the same turn queue the letter only once.
        QTimer::singleShot(0, this, [this] {
            // The text is asked for again because the aggregate may have grown or been reset in
            // the meantime.
            const std::optional<QString> letter =
                critiqueScreen::streamingLetterText(m_viewModel.aggregate(), m_viewModel.completedSections());
            if (!letter)
                return;
            m_letter = new ClosingLetter(*letter);
            // Index 2 follows the headline and the experience, which the constructor added at 0
            // and 1.
            m_experienceLayout->insertWidget(2, m_letter);
        });
    }
    // The placeholder stands only while there is neither a headline nor a started experience.
    m_experienceWaiting->setVisible(!argument && !started);

    // The rubric: the band, the estimate, the paper check.
    if (aggregate.readiness != m_bandReadiness || (aggregate.readiness && aggregate.readinessNote != m_bandNote)) {
        // Records what the band was made from. A note arriving for the same readiness makes a new
        // band, while a note without a readiness does not count.
        m_bandReadiness = aggregate.readiness;
        m_bandNote = aggregate.readinessNote;
        if (m_band) {
            // Hidden at once so that the old and the new band are not seen together before the
            // deferred deletion.
            m_band->hide();
            m_band->deleteLater();
            m_band = nullptr;
        }
        if (aggregate.readiness) {
            m_band = makeReadinessBand(*aggregate.readiness, aggregate.readinessNote);
            m_rubricLayout->insertWidget(0, m_band);
        }
    }
    // The panel is built again when the number of rubric lines changes, not on each refresh.
    if (aggregate.rubric.size() != m_rubricLines) {
        m_rubricLines = aggregate.rubric.size();
        if (m_rubricPanel) {
            m_rubricPanel->hide();
            m_rubricPanel->deleteLater();
            m_rubricPanel = nullptr;
        }
        if (!aggregate.rubric.empty()) {
            QList<CritiqueRubricLine> lines(aggregate.rubric.begin(), aggregate.rubric.end());
            m_rubricPanel = new RubricPanel(lines, m_viewModel.rubricLevels(), true, std::nullopt, {}, false);
            // Placed where the waiting text stands, so it comes below the band and above the paper
            // check, which is added at the end of the layout.
            m_rubricLayout->insertWidget(m_rubricLayout->indexOf(m_rubricWaiting), m_rubricPanel);
        }
        m_rubricWaiting->setVisible(aggregate.rubric.empty());
    }
}

// Hands the built letter to the caller, or null if there is none. The letter leaves its layout and
// its parent, so the caller owns it from then on and must show it again, because changing a
// widget's parent hides it.
ClosingLetter *StreamingProgress::takeLetter()
{
    ClosingLetter *letter = std::exchange(m_letter, nullptr);
    if (letter) {
        m_experienceLayout->removeWidget(letter);
        letter->setParent(nullptr);
    }
    return letter;
}

// Shows the paper check once there is a result. The section is built on first need and afterwards
// only hidden or shown, so its collapsed state lasts for the life of this screen.
void StreamingProgress::refreshPaperCheck()
{
    const std::optional<PaperCheck::Result> check = m_viewModel.paperCheck();
    if (!check) {
        if (m_paperCheck)
            m_paperCheck->hide();
        return;
    }
    if (!m_paperCheck) {
        // Without a workspace there are no preferences: the section starts open, and a toggle is
        // not stored.
        Preferences *preferences = m_viewModel.workspace() ? &m_viewModel.workspace()->preferences() : nullptr;
        const bool collapsed = preferences ? booleanPreference(*preferences, waitCollapsedKey, false) : false;
        m_paperCheck = new PaperCheckSection([this](int paragraph) { selectParagraph(paragraph); }, collapsed);
        // The preferences are captured as a bare pointer, so they have to outlive the section.
        connect(m_paperCheck, &PaperCheckSection::collapsedToggled, this, [preferences](bool collapsed) {
            if (preferences)
                preferences->setValue(waitCollapsedKey, collapsed);
        });
        m_rubricLayout->addWidget(m_paperCheck);
    }
    m_paperCheck->show();
    m_paperCheck->setInputs(*check, m_viewModel.requirementsAudit(), m_viewModel.auditInProgress(),
                            m_viewModel.auditFailureMessage());
}

// Follows a link to a paragraph: turns to the findings, lights the paragraph, brings its row to
// the centre and puts the light out after linkLight.
void StreamingProgress::selectParagraph(int paragraph)
{
    // The findings section has to be visible first, since a row in a hidden section has no place
    // to scroll to.
    m_viewModel.showSection(CritiqueSection::findings);
    m_highlighted = paragraph;
    m_canvas->setHighlightedParagraph(paragraph);
    // The paragraph comes to the centre with a 0.3 s ease-in-out once its
    // row is laid out, and is kept there while it is lit.
    scrollToRow(
        m_scroll, [this, paragraph] { return m_canvas->row(paragraph); }, RowPlace::centre, linkLight);
    QTimer::singleShot(linkLight, this, [this, paragraph] {
        // A later link may have lit another paragraph. If 3 was chosen and then 5, the timer for 3
        // finds 5 and leaves its light on.
        if (m_highlighted != paragraph)
            return;
        m_highlighted.reset();
        m_canvas->setHighlightedParagraph(std::nullopt);
    });
}

// Shows the widget of the active section and hides the other two.
void StreamingProgress::showActiveSection()
{
    const CritiqueSection section = m_viewModel.activeSection();
    m_findings->setVisible(section == CritiqueSection::findings);
    m_readerExperience->setVisible(section == CritiqueSection::readerExperience);
    m_rubric->setVisible(section == CritiqueSection::rubric);
    // The section bar's state carries the active section too, so it is set again through
    // refresh().
    refresh();
}

} // namespace scrivet
