/*
 * Text enters through appendContent alone; setContent empties the state and then appends the whole
 * text as one piece. Each append picks the short or the long block, adds the text there and marks
 * the anchor anew. m_length, m_text and m_search describe the same text and have to change
 * together: the length decides which block holds it, and the search positions hold only while text
 * is added at the end.
 */
#include "concept/OpenerStreamingMessage.h"

#include "concept/ConceptMessageParts_p.h"
#include "concept/PinnableText.h"
#include "design/LongText.h"
#include "design/StyledLabel.h"
#include "design/core/TextStyles.h"
#include "shell/parts/RoomColors.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

OpenerStreamingMessage::OpenerStreamingMessage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("openerStreamingMessage"));
    QVBoxLayout *column = mentorMessageColumn(this);
    m_column = column;
    TextStyle fromStyle = TextStyles::sans(9, QFont::DemiBold);
    fromStyle.tracking = 1.2;
    m_fromPrompt = styledLabel(QStringLiteral("FROM YOUR PROMPT"), fromStyle, RoomColors::brown(), false, this);
    column->addWidget(m_fromPrompt);
    m_body = new PinnableText(QString(), bodyLook(), this);
    m_body->setAccessibleDescription(QStringLiteral("Updating"));
    column->addWidget(m_body);
}

PinnableText::Look OpenerStreamingMessage::bodyLook()
{
    return {TextStyles::sans(15.5, QFont::Normal, FontDesign::serif).font(), RoomColors::ink(0.92), 6, 720, false};
}

// This has to run before the long block is used, since it is created here. Once made it is kept,
// and merely hidden if a later text is short.
void OpenerStreamingMessage::showLong(bool longText)
{
    if (longText && !m_longBody) {
        // A long opener goes on in a block laid out only where it is seen:
        // each piece then costs the window the text on screen, not the
        // whole opener laid out again.
        const PinnableText::Look look = bodyLook();
        m_longBody = new LongText(look.font, look.color, look.lineSpacing, false, 0, this);
        m_longBody->setObjectName(QStringLiteral("openerLongBody"));
        m_longBody->setMaximumWidth(look.maximumWidth);
        m_longBody->setAccessibleDescription(QStringLiteral("Updating"));
        // Placed right after the short body, the block takes the same spot in the column when the
        // two swap.
        m_column->insertWidget(m_column->indexOf(m_body) + 1, m_longBody);
    }
    m_body->setVisible(!longText);
    if (m_longBody)
        m_longBody->setVisible(longText);
}

// This searches the whole text without stored state. For the anchor rain in `rain, then "rain"` it
// gives start 11 and length 6: the quoted form wins although the bare word comes earlier.
std::optional<std::pair<qsizetype, qsizetype>> OpenerStreamingMessage::anchorRange(const QString &text,
                                                                                   const QString &anchor)
{
    // An empty string would be found at position 0, so it is ruled out first.
    if (anchor.isEmpty())
        return std::nullopt;
    for (const QString &candidate : anchorForms(anchor)) {
        const qsizetype at = text.indexOf(candidate);
        if (at >= 0)
            return std::pair(at, candidate.size());
    }
    return std::nullopt;
}

// The order is the priority. The bare anchor comes last because it also occurs inside every quoted
// form. AnchorSearch::found has one slot for each of these four.
QStringList OpenerStreamingMessage::anchorForms(const QString &anchor)
{
    return {QStringLiteral("\u201c") + anchor + QStringLiteral("\u201d"),
            QStringLiteral("\"") + anchor + QStringLiteral("\""), QStringLiteral("'") + anchor + QStringLiteral("'"),
            anchor};
}

std::optional<std::pair<qsizetype, qsizetype>> OpenerStreamingMessage::searchAnchor(const QString &anchor,
                                                                                    QStringView text)
{
    if (anchor.isEmpty())
        return std::nullopt;
    // Another anchor discards the old positions and sets `searched` to 0, so the whole text is
    // gone through again.
    if (anchor != m_search.anchor)
        m_search = AnchorSearch{anchor, anchorForms(anchor), 0, {-1, -1, -1, -1}};
    for (qsizetype i = 0; i < m_search.forms.size(); ++i) {
        const QString &form = m_search.forms[i];
        // Text is only added at the end, so a first occurrence once found stays the first.
        if (m_search.found[size_t(i)] >= 0)
            continue;
        // A form may straddle the old end of the text.
        const qsizetype from = std::max<qsizetype>(0, m_search.searched - form.size() + 1);
        // With 100 characters searched and a form of 6, the search resumes at 95, the earliest
        // start that reaches a new character.
        m_search.found[size_t(i)] = text.indexOf(form, from);
    }
    m_search.searched = text.size();
    // Priority is settled afresh each time, so a quoted form that arrives later takes the mark
    // from a bare one.
    for (qsizetype i = 0; i < m_search.forms.size(); ++i) {
        if (m_search.found[size_t(i)] >= 0)
            return std::pair(m_search.found[size_t(i)], m_search.forms[i].size());
    }
    return std::nullopt;
}

void OpenerStreamingMessage::setContent(const QString &text, const std::optional<QString> &promptAnchor)
{
    // The cheap comparisons come first, and the full text is compared only when length and anchor
    // agree.
    if (text.size() == m_length && promptAnchor.value_or(QString()) == m_search.anchor && text == shownText())
        return;
    // With the length at zero, appendContent takes the text as a first piece and sets the block's
    // content instead of adding to it.
    m_length = 0;
    m_text.clear();
    m_search = {};
    if (m_longBody)
        m_longBody->setText(QString());
    appendContent(text, promptAnchor);
}

QString OpenerStreamingMessage::shownText() const
{
    // A long length implies that the long block exists, because appendContent calls showLong
    // before it returns.
    return isLongMessage(m_length) ? m_longBody->text() : m_text;
}

void OpenerStreamingMessage::appendContent(const QString &added, const std::optional<QString> &promptAnchor)
{
    const bool wasLong = isLongMessage(m_length);
    m_length += added.size();
    const bool longText = isLongMessage(m_length);
    showLong(longText);
    if (!longText) {
        m_text += added;
        m_body->setMessage(m_text);
    } else if (wasLong) {
        m_longBody->appendText(added);
    } else {
        // From here on the block holds the only copy of the text, which
        // grows in place.
        m_longBody->setText(m_text + added);
        // The short copy is dropped only after it has been joined with the new piece above.
        m_text.clear();
        m_body->setMessage(QString());
    }
    const QString anchor = promptAnchor.value_or(QString());
    // The label depends on an anchor being given, not on its being found in the text so far.
    m_fromPrompt->setVisible(!anchor.isEmpty());
    const auto range = searchAnchor(anchor, longText ? m_longBody->text() : m_text);
    const qsizetype start = range ? range->first : 0;
    const qsizetype length = range ? range->second : 0;
    if (longText)
        m_longBody->setHighlight(start, length, RoomColors::amber(0.18));
    else
        m_body->highlight(start, length, RoomColors::amber(0.18));
}

} // namespace scrivet
