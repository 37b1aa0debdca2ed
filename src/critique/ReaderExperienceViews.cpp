/*
 * Builds the widgets that show how a reader takes in a draft: the closing letter, the card that
 * fills while a reading streams, and the section shown once it is finished. Helpers choose by
 * length how a text is laid out, and the widgets stack what they return. Long texts are prepared
 * on a worker pool and handed to a widget that is already placed, so they appear later than the
 * rest. A selected paragraph goes the other way, from a link's click to the callback given at
 * construction. The finished section takes in a letter the caller built, which may have been on
 * screen before.
 */
#include "critique/ReaderExperienceViews.h"

#include "core/Text.h"
#include "core/WhenFinished.h"
#include "core/WorkPool.h"
#include "critique/CritiqueBars.h"
#include "critique/CritiqueParts.h"
#include "critique/ReaderExperienceViews_p.h"
#include "critique/ReadingTextWriter.h"
#include "critique/core/CritiqueScreenText.h"
#include "design/LongText.h"
#include "design/SelectableText.h"
#include "design/core/Palette.h"
#include "model/critique/CritiqueResult.h"
#include "model/critique/ParagraphCitations.h"
#include "papercheck/core/InlineMarkdown.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace scrivet {

using namespace CritiqueParts;

namespace {

QLabel *blockTitle(const QString &title)
{
    return label(title.toUpper(), sans(10, QFont::DemiBold, FontDesign::standard, 1),
                 withOpacity(Palette::ink(), 0.45));
}

// Numbers the citations itself, so callers pass the text as stored; one already numbered would go
// through the numbering twice.
QLabel *blockText(const QString &text, const QColor &color = Palette::ink())
{
    QLabel *l = label(writerParagraphCitations(text), sans(14, QFont::Normal, FontDesign::serif), color, true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// A block's text at its full length. A label lays out all it holds at every
// width it is asked about: a text longer than a page is a selectable text
// that lays out once per width, a long one is laid out by the page where it
// is seen, its citations numbered and its pages cut off the main thread.
QWidget *readingText(const QString &text)
{
    // The same face and size as blockText, so a text looks alike whichever of the three widgets
    // shows it.
    const QFont font = sans(14, QFont::Normal, FontDesign::serif).font();
    // Decided on the stored text, before numbering, because numbering a text this long is part of
    // the work to keep off the main thread. The worker's lambda holds its own copy of the string,
    // so the caller's may go away meanwhile.
    if (text.size() >= LongText::measureAsideFrom) {
        auto *paged = new LongText(font, Palette::ink(), 0, true);
        // Numbering and cutting megabytes takes a while: done aside, the
        // text shows once its pages are here.
        const auto cutting =
            QtConcurrent::run(workPool(), [text] { return LongText::cut(writerParagraphCitations(text)); });
        whenFinished(paged, cutting, [paged](const LongText::CutText &cut) { paged->setText(cut); });
        return paged;
    }
    // Here the numbered text decides, since that is what gets laid out. The short case still hands
    // on `text`, because blockText numbers it again from the stored form.
    const QString shown = writerParagraphCitations(text);
    if (shown.size() < LongText::pageLength)
        return blockText(text);
    auto *selectable = new SelectableText(shown, font, Palette::ink());
    selectable->setSpaceBelow(2);
    return selectable;
}

// A letter's paragraphs as a long text takes them, read off the main thread.
struct LetterText {
    // The worker fills this struct by position, so the order of the fields must match the braces
    // in ClosingLetter's constructor.
    qsizetype paragraphs = 0;
    LongText::CutText text;
    // One flag for each paragraph, in the order of the joined text: flag 2 belongs to the third
    // paragraph.
    QList<bool> headings;
};

// Puts the widgets one under another without margins. They become children of the returned widget,
// so hiding or deleting it takes a title and its text together; the caller has to place it, as it
// has no parent yet.
QWidget *stackOf(int spacing, std::initializer_list<QWidget *> widgets)
{
    auto *w = new QWidget;
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (QWidget *child : widgets)
        column->addWidget(child);
    return w;
}

// The link keeps to the top beside the first line of a long reason, and the stretch of 1 gives the
// reason the remaining width. With no reason stored the link stands beside an empty text.
QWidget *attentionRow(qint64 paragraph, const std::optional<QString> &reason, bool streaming,
                      const std::function<void(int)> &onSelect)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new ParagraphLink(paragraph, streaming, onSelect), 0, Qt::AlignTop);
    row->addWidget(readingText(reason.value_or(QString())), 1);
    return w;
}

// Stands in for the row when no paragraph is stored, both while streaming and in the finished
// section.
const QString nowhere = QStringLiteral("Nowhere \u2014 the reader stays to the end.");

// To be called only from the widget's own paintEvent, as Qt lets a painter open on a widget only
// there.
void paintCard(QWidget *widget)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(widget->rect()), 4, 4);
    painter.fillPath(path, Palette::card());
}

} // namespace

// --- Letter.

namespace {

// Goes up with each ClosingLetter constructed and never down, so it counts letters built, not
// letters alive.
int lettersBuilt = 0;
// The widest the letter's text is, and the room beside it.
constexpr int letterWidest = 820;
// Both sides together: the layout takes half of it, 22, as each margin, and resizeEvent takes the
// whole 44 off the width.
constexpr int letterSides = 44;

} // namespace

// Creates exactly one of m_text and m_paged and leaves the other null; shownText and resizeEvent
// rely on that.
ClosingLetter::ClosingLetter(const QString &markdown, QWidget *parent) : QWidget(parent), m_markdown(markdown)
{
    ++lettersBuilt;
    setObjectName(QStringLiteral("critique-letter"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(letterSides / 2, 20, letterSides / 2, 20);
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    column->addWidget(
        label(QStringLiteral("THE LETTER"), sans(9.5, QFont::DemiBold, FontDesign::standard, 1.4), Palette::ochre()));
    // One look serves both branches, so a letter's faces and emphasis do not depend on its length.
    ReadingTextWriter::Look look{sans(14, QFont::Normal, FontDesign::serif).font(), glyphic(15).font(), Palette::ink()};
    look.inlineMarkdown = true;
    if (markdown.size() >= LongText::measureAsideFrom) {
        m_paged = new LongText(look.body, look.color, 0, true);
        m_paged->setObjectName(QStringLiteral("critique-letter-text"));
        m_paged->setMaximumWidth(letterWidest);
        column->addWidget(m_paged, 0, Qt::AlignLeft);
        // Cutting megabytes into paragraphs and pages takes a while: done
        // aside, the letter shows once they are here.
        const auto cutting = QtConcurrent::run(workPool(), [markdown] {
            // The joined text and the heading flags come from the same list, which keeps a
            // paragraph's index valid in both.
            const QList<ClosingLetterBlock> blocks = critiqueScreen::closingLetterBlocks(markdown);
            return LetterText{blocks.size(), LongText::cut(ReadingTextWriter::joinedText(blocks)),
                              ReadingTextWriter::headingsOf(blocks)};
        });
        whenFinished(this, cutting, [this, look](const LetterText &letter) {
            // Until this runs blockCount() is 0 for a long letter, though its widget is already in
            // place.
            m_blocks = int(letter.paragraphs);
            // The writer goes in before the text, so the letter's pages have their heading flags
            // from the start.
            m_paged->setWriter(std::make_shared<ReadingTextWriter>(look, letter.headings));
            m_paged->setText(letter.text);
        });
    } else {
        const QList<ClosingLetterBlock> blocks = critiqueScreen::closingLetterBlocks(markdown);
        m_blocks = int(blocks.size());
        m_text = new SelectableText;
        m_text->setSpaceBelow(2);
        m_text->setObjectName(QStringLiteral("critique-letter-text"));
        m_text->setMaximumWidth(letterWidest);
        // The cursor stands at the start of an empty document, so the first paragraph takes the
        // block already there and leaves no blank line above.
        QTextCursor cursor(m_text->document());
        ReadingTextWriter::write(cursor, blocks, look);
        column->addWidget(m_text, 0, Qt::AlignLeft);
        // An empty letter keeps its title and margins but gives no room to a text without content.
        if (blocks.isEmpty())
            m_text->hide();
    }
    outer->addLayout(column, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    if (m_text) {
        // It starts as wide as it may be, the width it is shown at in all
        // but narrow columns: placed, it lays its text out at the width it
        // shows it, not first at a size no column gives it.
        m_text->resize(letterWidest, m_text->height());
        // 820 + 44 = 864, from which resizeEvent works out 820 again, finds the text at that width
        // and leaves it alone.
        resize(letterWidest + letterSides, height());
    }
}

// Only the ends are trimmed, on views that copy nothing; a difference in spacing inside the letter
// still makes it another letter.
bool ClosingLetter::shows(const QString &markdown) const
{
    return QStringView(m_markdown).trimmed() == QStringView(markdown).trimmed();
}

QWidget *ClosingLetter::shownText() const
{
    return m_text ? static_cast<QWidget *>(m_text) : m_paged;
}

int detail::closingLettersBuilt()
{
    return lettersBuilt;
}

void ClosingLetter::paintEvent(QPaintEvent *)
{
    paintCard(this);
}

void ClosingLetter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The text follows the widget between 100 and 820: a width of 500 gives 456, 1000 gives 820,
    // and 120 would give 76 but stops at 100.
    const int wanted = std::max(100, std::min(letterWidest, width() - letterSides));
    // A fixed width sets both minimum and maximum, so from then on the text changes width only
    // through this handler. Asking first spares a new layout when just the height changed.
    if (shownText()->width() != wanted)
        shownText()->setFixedWidth(wanted);
}

// --- Paragraph link.

ParagraphLink::ParagraphLink(qint64 paragraph, bool streaming, std::function<void(int)> onSelect, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *button = new CritiqueButton(critiqueScreen::paragraphLabel(paragraph), sans(12, QFont::DemiBold),
                                      Palette::accent(), QColor(), QMarginsF(0, 1, 0, 1));
    button->setObjectName(QStringLiteral("critique-paragraph-link"));
    button->setToolTip(critiqueScreen::paragraphHelp(paragraph, streaming));
    // The label shows a number meant for reading, while the click hands on the stored one,
    // narrowed to int. An empty callback makes the click do nothing.
    connect(button, &QAbstractButton::clicked, this, [onSelect, paragraph] {
        if (onSelect)
            onSelect(int(paragraph));
    });
    row->addWidget(button);
    m_button = button;
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// --- Streaming.

StreamingReaderExperience::StreamingReaderExperience(std::function<void(int)> onSelectParagraph, QWidget *parent)
    : QWidget(parent)
    , m_onSelect(std::move(onSelectParagraph))
{
    setObjectName(QStringLiteral("critique-streaming-experience"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 18, 22, 18);
    column->setSpacing(16);
    column->addWidget(label(QStringLiteral("HOW THE READER EXPERIENCES IT"),
                            sans(9.5, QFont::DemiBold, FontDesign::standard, 1.4), Palette::ochre()));
    // The two labels are made once and refilled by setState, unlike the attention row, which is
    // replaced.
    m_opening = blockText(QString());
    m_openingBlock = stackOf(6, {blockTitle(QStringLiteral("Opening hook")), m_opening});
    column->addWidget(m_openingBlock);
    m_attention = new QWidget;
    m_attentionLayout = new QVBoxLayout(m_attention);
    m_attentionLayout->setContentsMargins(0, 0, 0, 0);
    m_attentionLayout->setSpacing(6);
    m_attentionLayout->addWidget(blockTitle(QStringLiteral("Where attention drops")));
    column->addWidget(m_attention);
    m_response = blockText(QString());
    m_responseBlock = stackOf(6, {blockTitle(QStringLiteral("The reader's response")), m_response});
    column->addWidget(m_responseBlock);
    // All three blocks start hidden, or their titles would stand over nothing until setState has
    // something for them.
    m_openingBlock->hide();
    m_attention->hide();
    m_responseBlock->hide();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

// May be called with every change of the stream: each part is brought to the given state, and what
// already matches is mostly left alone.
void StreamingReaderExperience::setState(const CritiqueAggregate &aggregate, const QSet<QString> &completed,
                                         const std::optional<CritiqueViewModel::LiveSection> &live)
{
    // Without a text to show, the whole block hides, title included, and the label keeps its old
    // content unseen.
    const auto fill = [&](const QString &tag, const QString &stored, QWidget *block, QLabel *text) {
        const std::optional<QString> shown = critiqueScreen::streamingBlockText(tag, stored, completed, live);
        block->setVisible(shown.has_value());
        if (!shown)
            return;
        // A label lays out all it holds, again with every change: while the
        // text streams it shows the first page of a long one, the finished
        // reading all of it.
        const QString start = text::truncated(*shown, LongText::pageLength);
        if (text->text() != start)
            text->setText(start);
        // Set even when the text is unchanged, since a block can go from live, at 0.75, to
        // finished, at full ink, without a new character.
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText,
                         withOpacity(Palette::ink(), critiqueScreen::isLiveBlock(tag, completed, live) ? 0.75 : 1));
        text->setPalette(palette);
    };
    fill(QStringLiteral("opening_hook"), aggregate.openingHook, m_openingBlock, m_opening);
    fill(QStringLiteral("recipient_simulation"), aggregate.recipientSimulation.value_or(QString()), m_responseBlock,
         m_response);
    // A missing paragraph is shown as "nowhere", so the block waits until its section is
    // completed; earlier, not yet known would read as an answer.
    const bool attention = completed.contains(QStringLiteral("disengagement"));
    m_attention->setVisible(attention);
    if (attention) {
        const std::pair<std::optional<qint64>, std::optional<QString>> now{aggregate.disengagementParagraph,
                                                                           aggregate.disengagementReason};
        // m_attentionShown starts with no value at all, which differs even from a pair of two
        // empty optionals, so the first completed call builds the content. Later calls with the
        // same pair keep the widget.
        if (m_attentionShown != now) {
            m_attentionShown = now;
            if (m_attentionContent) {
                // Deletion waits for the event loop, so the old row is hidden at once and does not
                // show together with its successor.
                m_attentionContent->hide();
                m_attentionContent->deleteLater();
            }
            m_attentionContent = now.first ? attentionRow(*now.first, now.second, true, m_onSelect)
                                           : static_cast<QWidget *>(blockText(nowhere));
            m_attentionLayout->addWidget(m_attentionContent);
        }
    }
}

void StreamingReaderExperience::paintEvent(QPaintEvent *)
{
    paintCard(this);
}

// --- Finished.

namespace {

class Card final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { paintCard(this); }
};

} // namespace

// `letter` may be null. Adding it to the layout makes it a child of this section, so it is deleted
// with the section unless the caller moves it out first.
ReaderExperienceSection::ReaderExperienceSection(const CritiqueResult &result, ClosingLetter *letter,
                                                 std::function<void(int)> onSelectParagraph, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("critique-reader-experience"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(makeHeadlineRead(result.centralArgument()));
    auto *card = new Card;
    card->setObjectName(QStringLiteral("critique-experience-card"));
    auto *blocks = new QVBoxLayout(card);
    blocks->setContentsMargins(22, 18, 22, 18);
    blocks->setSpacing(22);
    // A reading that was cut off but has an opening hook still shows the hook; only blanks count
    // as none.
    if (result.fullCritiqueCutOff() && result.openingHook().trimmed().isEmpty()) {
        QLabel *notice = label(QStringLiteral("This reading stopped after its findings, before the reader's "
                                              "experience. Run a new reading for it."),
                               sans(12), Palette::inkSecondary(), true);
        notice->setObjectName(QStringLiteral("critique-experience-cut-off"));
        QFont italic = notice->font();
        italic.setItalic(true);
        notice->setFont(italic);
        blocks->addWidget(notice);
    } else {
        blocks->addWidget(stackOf(7, {blockTitle(QStringLiteral("Opening hook")), readingText(result.openingHook())}));
    }
    QWidget *drop = result.disengagementParagraph()
        ? attentionRow(*result.disengagementParagraph(), result.disengagementReason(), false, onSelectParagraph)
        : static_cast<QWidget *>(blockText(nowhere));
    blocks->addWidget(stackOf(7, {blockTitle(QStringLiteral("Where attention drops")), drop}));
    // Both a missing response and an empty one leave out the block, title included.
    if (result.recipientSimulation() && !result.recipientSimulation()->isEmpty())
        blocks->addWidget(stackOf(
            7, {blockTitle(QStringLiteral("The reader's response")), readingText(*result.recipientSimulation())}));
    column->addWidget(card);
    if (letter) {
        column->addWidget(letter);
        // A letter that showed elsewhere (the streaming screen's, or one
        // parked while another section showed) is shown again. Showing lays it
        // out at the size it has; a new one shows with the section once the
        // section is placed, and lays its text out there.
        if (letter->isHidden())
            letter->show();
    }
}

} // namespace scrivet
