#pragma once

#include "design/core/ManuscriptMarkup.h"
#include "design/core/TextRange.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QTextCharFormat>
#include <QTextLayout>
#include <functional>
#include <optional>

class QTextDocument;

namespace scrivet {

// Renders the manuscript markup of the editor's text in place: headings,
// emphasis, note labels, quotes, tables and note definitions, with every
// markup character dimmed in the paragraphs that hold the selection (the
// active range) and collapsed to nothing elsewhere.
//
// Styling lives only in the blocks' layout formats and, for a quote's indent,
// in the blocks' state that the editor's document layout reads: the text, its
// formats, the undo history and the buffer are untouched. An edit restyles
// the paragraphs within 2 characters of it; a selection that moves to other
// paragraphs restyles the old and the new active ones. The text is read from
// the source the editor gives (its raw buffer, line feeds for separators).
class ManuscriptEditorStyler final : public QObject {
    Q_OBJECT

public:
    // A markup character carries this format property set to true.
    static constexpr int syntaxProperty = QTextFormat::UserProperty + 0x5C1;

    // What the styler did since the counters were reset, for measuring.
    struct Work {
        qint64 restyles = 0;
        qint64 paragraphs = 0;
        qint64 characters = 0;
        friend bool operator==(const Work &, const Work &) = default;
    };

    // `text` gives the document's text as the buffer holds it; it must stay
    // in step with the document whenever the styler is asked to work.
    ManuscriptEditorStyler(const QFont &baseFont, const QColor &ink, std::function<QStringView()> text,
                           QObject *parent = nullptr);

    double baseSize() const { return m_baseSize; }
    const QFont &baseFont() const { return m_baseFont; }
    const QColor &inkColor() const { return m_ink; }
    // Note labels: 138, 79, 31 at alpha 0.9.
    static QColor noteColor();

    // Styles `document` from now on (restyling it whole once).
    void attach(QTextDocument *document);
    QTextDocument *document() const { return m_document; }

    const std::optional<TextRange> &activeRange() const { return m_activeRange; }
    bool isTrackingMouse() const { return m_trackingMouse; }
    void setTrackingMouse(bool tracking) { m_trackingMouse = tracking; }
    // While the styler writes layout formats, the document reports changes
    // that are not edits.
    bool isRestyling() const { return m_restyling; }

    // The paragraphs the selection touches, first start to last end; none in
    // an empty text.
    static std::optional<TextRange> activeRangeForSelection(QStringView text, TextRange selection);
    // Follows the selection (not while the mouse is tracked): restyles the old
    // and the new active paragraphs when they differ.
    void updateActiveRange(TextRange selection);

    // After an edit of the document's characters: shifts the active range and
    // restyles the paragraphs within 2 characters of `edited` (new text).
    void textEdited(TextRange edited, qsizetype changeInLength);
    // Restyles the paragraphs that overlap `range`.
    void restyle(TextRange range);
    // Restyles everything (a replaced text).
    void restyleAll();

    const Work &work() const { return m_work; }
    void resetWork() { m_work = {}; }

private:
    struct Styled {
        TextRange range;
        QTextCharFormat format;
    };
    // Adds the paragraph's formats to `out`, and its range to `indented` when
    // its blocks are indented (a block quote).
    void styleParagraph(QStringView text, TextRange paragraph, std::vector<Styled> &out,
                        std::vector<TextRange> &indented) const;
    void applyFormats(TextRange span, std::vector<Styled> &styled, const std::vector<TextRange> &indented);
    QTextCharFormat hiddenFormat() const;

    QFont m_baseFont;
    double m_baseSize = 16;
    QColor m_ink;
    std::function<QStringView()> m_text;
    QPointer<QTextDocument> m_document;
    std::optional<TextRange> m_activeRange;
    bool m_trackingMouse = false;
    bool m_restyling = false;
    Work m_work;
};

} // namespace scrivet
