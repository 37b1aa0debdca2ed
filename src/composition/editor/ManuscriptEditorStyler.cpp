/*
 * Turns the markup of whole paragraphs into character formats and writes these to the layouts of
 * the document's blocks, leaving the text alone. Attaching, a moved selection and an edit each
 * lead to restyle, which widens its range to paragraphs, has styleParagraph collect format pieces
 * in text positions, and has applyFormats cut them to blocks. The active range decides which
 * markup is shown, so it has to be up to date before a restyle. Text positions serve directly as
 * document positions, so the text source and the document must agree.
 */
#include "composition/editor/ManuscriptEditorStyler.h"

#include "composition/editor/ManuscriptDocumentLayout.h"
#include "design/core/ManuscriptTypography.h"
#include "design/core/Palette.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace scrivet {

namespace {

using ManuscriptMarkup::BlockKind;
using ManuscriptMarkup::InlineStyle;

// Every line of a block quote starts this far in.
constexpr int quoteIndent = 22;

// Cuts a range to the text: in a text of 10, a range at 8 of length 5 becomes length 2, and one
// that starts at 12 becomes an empty range at 10.
std::optional<TextRange> clamped(const std::optional<TextRange> &range, qsizetype textLength)
{
    if (!range)
        return std::nullopt;
    const qsizetype location = std::min(range->location, textLength);
    return TextRange{location, std::min(range->length, textLength - location)};
}

QColor inkAt(const QColor &ink, double alpha)
{
    QColor color = ink;
    color.setAlphaF(float(alpha));
    return color;
}

void setFont(QTextCharFormat &format, const QFont &font)
{
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
}

// The size in points (1 pt = 1 px) a font was given, in pixels or points.
double sizeOf(const QFont &font)
{
    // Qt gives -1 for the unit a font was not set in, so each is tested before use. A 12 point
    // font at 96 dots per inch comes to 16.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    if (font.pointSizeF() > 0) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return font.pointSizeF() * (screen ? screen->logicalDotsPerInchY() : 96.0) / 72.0;
    }
    return 16;
}

} // namespace

ManuscriptEditorStyler::ManuscriptEditorStyler(const QFont &baseFont, const QColor &ink,
                                               std::function<QStringView()> text, QObject *parent)
    : QObject(parent)
    , m_baseFont(baseFont)
    , m_baseSize(sizeOf(baseFont))
    , m_ink(ink)
    , m_text(std::move(text))
{
}

QColor ManuscriptEditorStyler::noteColor()
{
    return QColor::fromRgbF(138 / 255.f, 79 / 255.f, 31 / 255.f, 0.9f);
}

void ManuscriptEditorStyler::attach(QTextDocument *document)
{
    m_document = document;
    restyleAll();
}

std::optional<TextRange> ManuscriptEditorStyler::activeRangeForSelection(QStringView text, TextRange selection)
{
    if (text.isEmpty() || selection.location < 0)
        return std::nullopt;
    const std::vector<TextRange> paragraphs = ManuscriptMarkup::paragraphRanges(text, selection);
    if (paragraphs.empty())
        return std::nullopt;
    // One range covers the first paragraph through the last, with whatever lies between them.
    return TextRange{paragraphs.front().location, paragraphs.back().end() - paragraphs.front().location};
}

void ManuscriptEditorStyler::updateActiveRange(TextRange selection)
{
    // The range stays as it was while the mouse is tracked. Ending the tracking only clears a
    // flag, so this must be called again to catch up with the selection.
    if (m_trackingMouse || !m_document)
        return;
    const QStringView text = m_text();
    const std::optional<TextRange> active = activeRangeForSelection(text, selection);
    if (active == m_activeRange)
        return;
    const std::optional<TextRange> old = m_activeRange;
    // Stored before the restyling, because styleParagraph reads it: the old paragraphs hide their
    // markup only once they are no longer active.
    m_activeRange = active;
    for (const std::optional<TextRange> &range : {old, active}) {
        // The old range may reach past a text that has since become shorter.
        const std::optional<TextRange> fitted = clamped(range, text.size());
        if (fitted && fitted->length > 0)
            restyle(*fitted);
    }
}

void ManuscriptEditorStyler::textEdited(TextRange edited, qsizetype changeInLength)
{
    const QStringView text = m_text();
    if (m_activeRange) {
        TextRange &active = *m_activeRange;
        // An edit before the active range moves it; one inside it, or right at its end, resizes
        // it. With a range at 10 of length 5, three characters put in at 4 move it to 13, while
        // one typed at 15 makes it 6 long.
        if (edited.location < active.location)
            active.location = std::max<qsizetype>(0, active.location + changeInLength);
        else if (edited.location <= active.end())
            active.length = std::max<qsizetype>(0, active.length + changeInLength);
        m_activeRange = clamped(m_activeRange, text.size());
    }
    // The margin reaches over a separator of two line feeds, so the paragraphs on both sides of a
    // split or a join are styled again. One character typed at 10 gives the range from 8 to 13.
    const qsizetype start = std::max<qsizetype>(0, edited.location - 2);
    const qsizetype end = std::min<qsizetype>(text.size(), edited.end() + 2);
    restyle(TextRange{start, std::max<qsizetype>(0, end - start)});
}

void ManuscriptEditorStyler::restyleAll()
{
    if (!m_document)
        return;
    restyle(TextRange{0, m_text().size()});
}

void ManuscriptEditorStyler::restyle(TextRange range)
{
    if (!m_document)
        return;
    const QStringView text = m_text();
    const std::vector<TextRange> paragraphs = ManuscriptMarkup::paragraphRanges(text, range);
    if (paragraphs.empty())
        return;
    // The gaps between paragraphs belong to the span too, so blocks lying there lose formats left
    // from earlier.
    const TextRange span{paragraphs.front().location, paragraphs.back().end() - paragraphs.front().location};
    std::vector<Styled> styled;
    std::vector<TextRange> indented;
    for (const TextRange &paragraph : paragraphs)
        styleParagraph(text, paragraph, styled, indented);
    ++m_work.restyles;
    m_work.paragraphs += qint64(paragraphs.size());
    m_work.characters += span.length;
    applyFormats(span, styled, indented);
}

// Hidden markup stays in the text, so positions need no mapping; a tiny transparent font with
// almost no advance makes it vanish.
QTextCharFormat ManuscriptEditorStyler::hiddenFormat() const
{
    QTextCharFormat format;
    QFont font = m_baseFont;
    font.setPixelSize(1);
    // Next to no advance: the next character starts (almost) where this one would.
    font.setLetterSpacing(QFont::PercentageSpacing, 1);
    setFont(format, font);
    format.setForeground(Qt::transparent);
    format.setProperty(syntaxProperty, true);
    return format;
}

void ManuscriptEditorStyler::styleParagraph(QStringView text, TextRange paragraph, std::vector<Styled> &out,
                                            std::vector<TextRange> &indented) const
{
    // A paragraph without a parsed block adds no pieces, and applyFormats then clears its old
    // formats and indent.
    const std::optional<ManuscriptMarkup::ParsedBlock> block = ManuscriptMarkup::parseBlock(text, paragraph);
    if (!block)
        return;
    const BlockKind kind = block->kind;
    const double size = ManuscriptTypography::blockSize(kind, m_baseSize);
    // Shown markup uses this font too, so a heading's marks get the heading's size. Quotes and
    // plain paragraphs keep the base font.
    QFont blockFont = m_baseFont;

    // The kind's own look over the whole block.
    QTextCharFormat kindFormat;
    bool kindStyled = true;
    switch (kind.kind) {
    case BlockKind::heading:
        blockFont = ManuscriptTypography::fontFor({size, true, false, false});
        setFont(kindFormat, blockFont);
        break;
    case BlockKind::noteDefinition:
        blockFont = ManuscriptTypography::fontFor({size, false, false, false});
        setFont(kindFormat, blockFont);
        kindFormat.setForeground(inkAt(m_ink, 0.78));
        break;
    case BlockKind::table:
        blockFont = ManuscriptTypography::fontFor({size, false, false, true});
        setFont(kindFormat, blockFont);
        break;
    case BlockKind::blockQuote: kindFormat.setForeground(inkAt(m_ink, 0.8)); break;
    case BlockKind::paragraph: kindStyled = false; break;
    }
    // Pushed before the runs and the markup: the stable sort keeps this order for equal starts,
    // and later formats win.
    if (kindStyled)
        out.push_back({block->contentRange, kindFormat});

    for (const ManuscriptMarkup::StyleRun &run : block->runs) {
        QTextCharFormat format;
        if (run.style.isNote()) {
            const QFont label = ManuscriptTypography::fontFor(ManuscriptTypography::keyFor(kind, size, run.style));
            setFont(format, label);
            // Qt raises a baseline-aligned run by a share of its font's
            // ascent and descent.
            const QFontMetricsF metrics(label);
            format.setVerticalAlignment(QTextCharFormat::AlignBaseline);
            // The offset is a percentage: a raise of 6 with ascent and descent adding up to 20
            // gives 30.
            format.setBaselineOffset(ManuscriptTypography::noteRaise(size) / (metrics.ascent() + metrics.descent()) *
                                     100.0);
            format.setForeground(noteColor());
        } else {
            // A run that is neither bold nor italic adds nothing, so the kind's look stands.
            if (!run.style.contains(InlineStyle::bold) && !run.style.contains(InlineStyle::italic))
                continue;
            setFont(format, ManuscriptTypography::fontFor(ManuscriptTypography::keyFor(kind, size, run.style)));
        }
        out.push_back({run.range, format});
    }

    if (kind.kind == BlockKind::blockQuote)
        indented.push_back(block->contentRange);
    for (const TextRange &markup : block->markupRanges) {
        // Markup shows, dimmed, in the paragraphs that hold the selection; it
        // takes no room elsewhere.
        const bool shown =
            m_activeRange && markup.location >= m_activeRange->location && markup.location < m_activeRange->end();
        QTextCharFormat format;
        if (shown) {
            setFont(format, blockFont);
            format.setForeground(inkAt(m_ink, 0.32));
            format.setProperty(syntaxProperty, true);
        } else {
            format = hiddenFormat();
        }
        out.push_back({markup, format});
    }
}

void ManuscriptEditorStyler::applyFormats(TextRange span, std::vector<Styled> &styled,
                                          const std::vector<TextRange> &indented)
{
    // By location; within a paragraph the kind's range comes first, so the
    // runs and the markup after it take precedence where they overlap.
    std::stable_sort(styled.begin(), styled.end(),
                     [](const Styled &a, const Styled &b) { return a.range.location < b.range.location; });
    QTextBlock block = m_document->findBlock(int(span.location));
    const qsizetype spanEnd = span.end();
    // These start out crossed, so they stay crossed when no block changes and nothing is marked
    // dirty.
    qsizetype dirtyFrom = spanEnd + 1;
    qsizetype dirtyTo = -1;
    size_t first = 0;
    size_t firstIndented = 0;
    while (block.isValid() && block.position() <= spanEnd) {
        const qsizetype blockStart = block.position();
        // A block's length counts its separator, which is left out here: a block at 20 of length 6
        // ends at 25.
        const qsizetype blockEnd = blockStart + block.length() - 1;
        QList<QTextLayout::FormatRange> ranges;
        // Blocks and pieces both run in text order, so pieces that ended before this block are
        // never needed again.
        while (first < styled.size() && styled[first].range.end() <= blockStart)
            ++first;
        for (size_t i = first; i < styled.size(); ++i) {
            const Styled &piece = styled[i];
            if (piece.range.location >= blockEnd && piece.range.location > blockStart)
                break;
            // Layout formats count from the block's start. A piece from 8 to 30 over a block from
            // 20 to 25 becomes start 0, length 5.
            const qsizetype from = std::max(piece.range.location, blockStart);
            const qsizetype to = std::min(piece.range.end(), blockEnd);
            if (to <= from)
                continue;
            ranges.append(QTextLayout::FormatRange{int(from - blockStart), int(to - from), piece.format});
        }
        // Only a block whose formats changed is laid out again: marking an
        // unchanged one dirty would repaint the whole editor on a keystroke.
        // Every line of a quote's blocks starts at the quote's indent.
        while (firstIndented < indented.size() && indented[firstIndented].end() <= blockStart)
            ++firstIndented;
        // An empty block counts as one character long here, so a quote that begins exactly on it
        // still indents it.
        const bool quoted =
            firstIndented < indented.size() && indented[firstIndented].location < std::max(blockEnd, blockStart + 1);
        // Kept apart from the format check, since an indent can change while the formats stay
        // equal, and the block must be laid out again for either.
        const bool indentChanged = ManuscriptDocumentLayout::setBlockIndent(block, quoted ? quoteIndent : 0);
        QTextLayout *layout = block.layout();
        const bool formatsChanged = layout && layout->formats() != ranges;
        if (formatsChanged)
            layout->setFormats(ranges);
        if (formatsChanged || indentChanged) {
            dirtyFrom = std::min(dirtyFrom, blockStart);
            dirtyTo = std::max(dirtyTo, blockEnd);
        }
        block = block.next();
    }
    if (dirtyFrom > dirtyTo)
        return;
    // Marking the blocks dirty makes the document report a change; the flag lets listeners tell it
    // from an edit.
    m_restyling = true;
    // One range runs from the first changed block to the last. An empty block would give length 0,
    // so at least 1 is marked.
    m_document->markContentsDirty(int(dirtyFrom), int(std::max<qsizetype>(1, dirtyTo - dirtyFrom)));
    m_restyling = false;
}

} // namespace scrivet
