/*
 * Turns the text of a streamed mentor reply into events while it grows. Each check looks for the
 * first finished revision; the parse then ends once, in complete or, when no message stop came, in
 * finish. Whether a revision was settled and whether it was sent are kept apart, since an empty
 * one is settled but not sent.
 */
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

void CompositionReplyParser::check(std::vector<CompositionReplyPartial> &out)
{
    // The base goes first, so what it adds stands ahead of a revision finished by the same
    // delivery.
    TaggedReplyReader::check(out);
    const QString &text = scan().text();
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

void CompositionReplyParser::complete(std::vector<CompositionReplyPartial> &out)
{
    if (!close(out))
        return;
    passWholeTextAsReply(out);
    // Here only the token limit counts as a cut; an open revision after another stop reason gets
    // no notice.
    if (!m_revisionSent && stopReason() == u"max_tokens" && m_revisionStart.find(scan().text()))
        out.push_back(CompositionReplyPartial::revisionCutOff());
    out.push_back(CompositionReplyPartial::completed());
}

std::vector<CompositionReplyPartial> CompositionReplyParser::finish()
{
    std::vector<CompositionReplyPartial> out;
    if (!close(out))
        return out;
    const bool replyCut = !scan().hasReply();
    if (replyCut) {
        const QString arrived = cutReply();
        if (!arrived.isEmpty())
            out.push_back(CompositionReplyPartial::reply(arrived));
    }
    // A cut inside a revision outranks an open reply, so at most one notice is sent.
    if (!m_revisionSettled && m_revisionStart.find(scan().text()))
        out.push_back(CompositionReplyPartial::revisionCutOff());
    else if (replyCut)
        out.push_back(CompositionReplyPartial::replyCutOff());
    out.push_back(CompositionReplyPartial::completed());
    return out;
}

QString CompositionReplyParser::cutReply() const
{
    // Narrows a view from both ends and copies at the last step. Without an opening reply tag it
    // starts at the beginning of the text.
    QStringView text(scan().text());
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
