#include "concept/OpenerStreamingMessage.h"

#include "concept/ConceptMessageParts_p.h"
#include "concept/PinnableText.h"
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
    TextStyle fromStyle = TextStyles::sans(9, QFont::DemiBold);
    fromStyle.tracking = 1.2;
    m_fromPrompt = styledLabel(QStringLiteral("FROM YOUR PROMPT"), fromStyle, RoomColors::brown(), false, this);
    column->addWidget(m_fromPrompt);
    m_body = new PinnableText(
        QString(),
        {TextStyles::sans(15.5, QFont::Normal, FontDesign::serif).font(), RoomColors::ink(0.92), 6, 720, false}, this);
    m_body->setAccessibleDescription(QStringLiteral("Updating"));
    column->addWidget(m_body);
}

std::optional<std::pair<qsizetype, qsizetype>> OpenerStreamingMessage::anchorRange(const QString &text,
                                                                                   const QString &anchor)
{
    if (anchor.isEmpty())
        return std::nullopt;
    for (const QString &candidate : anchorForms(anchor)) {
        const qsizetype at = text.indexOf(candidate);
        if (at >= 0)
            return std::pair(at, candidate.size());
    }
    return std::nullopt;
}

QStringList OpenerStreamingMessage::anchorForms(const QString &anchor)
{
    return {QStringLiteral("\u201c") + anchor + QStringLiteral("\u201d"),
            QStringLiteral("\"") + anchor + QStringLiteral("\""), QStringLiteral("'") + anchor + QStringLiteral("'"),
            anchor};
}

std::optional<std::pair<qsizetype, qsizetype>> OpenerStreamingMessage::searchAnchor(const QString &text,
                                                                                    const QString &anchor)
{
    if (anchor.isEmpty())
        return std::nullopt;
    const bool grew = anchor == m_search.anchor && text.size() >= m_search.text.size() &&
        QStringView(text).first(m_search.text.size()) == m_search.text;
    if (!grew)
        m_search = AnchorSearch{anchor, {}, 0, {-1, -1, -1, -1}};
    const QStringList forms = anchorForms(anchor);
    for (qsizetype i = 0; i < forms.size(); ++i) {
        if (m_search.found[size_t(i)] >= 0)
            continue;
        // A form may straddle the old end of the text.
        const qsizetype from = std::max<qsizetype>(0, m_search.searched - forms[i].size() + 1);
        m_search.found[size_t(i)] = text.indexOf(forms[i], from);
    }
    m_search.text = text;
    m_search.searched = text.size();
    for (qsizetype i = 0; i < forms.size(); ++i) {
        if (m_search.found[size_t(i)] >= 0)
            return std::pair(m_search.found[size_t(i)], forms[i].size());
    }
    return std::nullopt;
}

void OpenerStreamingMessage::setContent(const QString &text, const std::optional<QString> &promptAnchor)
{
    const QString anchor = promptAnchor.value_or(QString());
    m_fromPrompt->setVisible(!anchor.isEmpty());
    m_body->setMessage(text);
    const auto range = searchAnchor(text, anchor);
    m_body->highlight(range ? range->first : 0, range ? range->second : 0, RoomColors::amber(0.18));
}

} // namespace scrivet
