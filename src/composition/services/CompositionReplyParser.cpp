#include "composition/services/CompositionReplyParser.h"

#include "composition/services/CompositionConversationService.h"

namespace scrivet {

namespace {

const QString revisionOpening = QStringLiteral("<revision");

} // namespace

CompositionReplyParser::CompositionReplyParser()
    : m_revision({revisionOpening, QStringLiteral(">"), QStringLiteral("</revision>")}, 0)
    , m_revisionStart(revisionOpening)
{
}

std::vector<CompositionReplyPartial> CompositionReplyParser::take(const AnthropicStreamEvent &event)
{
    std::vector<CompositionReplyPartial> out;
    if (m_finished)
        return out;
    if (const auto *delta = event.asTextDelta()) {
        out.push_back(CompositionReplyPartial::textDelta(delta->text));
        if (m_scan.append(delta->text))
            check(out);
    } else if (const auto *messageDelta = event.asMessageDelta()) {
        m_stopReason = messageDelta->stopReason;
    } else if (event.asMessageStop()) {
        return complete();
    }
    return out;
}

void CompositionReplyParser::check(std::vector<CompositionReplyPartial> &out)
{
    if (const std::optional<QString> reply = m_scan.newReply())
        out.push_back(CompositionReplyPartial::reply(*reply));
    const QString &text = m_scan.text();
    if (!m_revisionSettled && m_revision.advance(text)) {
        m_revisionSettled = true;
        const QString body = m_revision.content(text).trimmed().toString();
        if (!body.isEmpty()) {
            if (const auto scope = CompositionConversationService::parseRevisionScope(m_revision.opening(text)))
                out.push_back(CompositionReplyPartial::revisionScope(*scope));
            out.push_back(CompositionReplyPartial::revision(body));
            m_revisionSent = true;
        }
    }
}

std::vector<CompositionReplyPartial> CompositionReplyParser::complete()
{
    std::vector<CompositionReplyPartial> out;
    if (m_finished)
        return out;
    m_finished = true;
    check(out);
    if (!m_scan.hasReply()) {
        if (const std::optional<QString> whole = m_scan.wholeText())
            out.push_back(CompositionReplyPartial::reply(*whole));
    }
    if (!m_revisionSent && m_stopReason == u"max_tokens" && m_revisionStart.find(m_scan.text()))
        out.push_back(CompositionReplyPartial::revisionCutOff());
    out.push_back(CompositionReplyPartial::completed());
    return out;
}

std::vector<CompositionReplyPartial> CompositionReplyParser::finish()
{
    std::vector<CompositionReplyPartial> out;
    if (m_finished)
        return out;
    m_finished = true;
    check(out);
    const bool replyCut = !m_scan.hasReply();
    if (replyCut) {
        const QString arrived = cutReply();
        if (!arrived.isEmpty())
            out.push_back(CompositionReplyPartial::reply(arrived));
    }
    if (!m_revisionSettled && m_revisionStart.find(m_scan.text()))
        out.push_back(CompositionReplyPartial::revisionCutOff());
    else if (replyCut)
        out.push_back(CompositionReplyPartial::replyCutOff());
    out.push_back(CompositionReplyPartial::completed());
    return out;
}

QString CompositionReplyParser::cutReply() const
{
    QStringView text(m_scan.text());
    const QString opening = QStringLiteral("<reply>");
    if (const qsizetype open = text.indexOf(opening); open >= 0)
        text = text.sliced(open + opening.size());
    if (const qsizetype revision = text.indexOf(revisionOpening); revision >= 0)
        text = text.first(revision);
    // A tag the cut left unfinished is not shown.
    if (const qsizetype lastOpen = text.lastIndexOf(u'<'); lastOpen >= 0 && !text.sliced(lastOpen).contains(u'>'))
        text = text.first(lastOpen);
    return text.trimmed().toString();
}

} // namespace scrivet
