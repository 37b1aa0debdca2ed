#include "discovery/OpenerStreamParser.h"

#include "discovery/OpenerService.h"
#include "discovery/TagText.h"

#include <algorithm>

namespace scrivet {

namespace {

const QString openerOpening = QStringLiteral("<opener>");
const QString openerClosing = QStringLiteral("</opener>");

QString childValue(QStringView block, QStringView name)
{
    return extractTagContent(block, name).value_or(QString()).trimmed();
}

std::optional<QString> nonEmpty(QString value)
{
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

OpenerStreamParser::OpenerStreamParser()
    : m_classificationBlock(detail::GrowingElement::tag(u"classification"))
    , m_openerStart(openerOpening)
    , m_openerClose(openerClosing)
{
}

std::vector<OpenerPartial> OpenerStreamParser::take(const AnthropicStreamEvent &event)
{
    std::vector<OpenerPartial> out;
    if (m_finished)
        return out;
    if (const auto *delta = event.asTextDelta()) {
        m_latest = &delta->text;
        m_latestAt = m_buffer.size();
        m_buffer += delta->text;
        // The block can only complete with the '>' of its closing tag.
        if (!m_classification && delta->text.contains(u'>'))
            readClassification(out);
        advanceOpener(out, false);
        m_latest = nullptr;
        m_latestAt = -1;
    } else if (event.asMessageStop()) {
        out = finish();
    }
    return out;
}

std::vector<OpenerPartial> OpenerStreamParser::finish()
{
    std::vector<OpenerPartial> out;
    if (m_finished)
        return out;
    m_finished = true;
    advanceOpener(out, true);
    const bool openerRead = m_contentStart && m_emittedEnd > *m_contentStart;
    if (!m_firstSentenceSent && openerRead) {
        m_firstSentenceSent = true;
        out.push_back({OpenerPartial::FirstSentenceComplete{}});
    }
    const OpenerPartial::ClassificationLanded c = m_classification.value_or(OpenerPartial::ClassificationLanded{});
    OpenerResponse response{
        openerRead ? m_buffer.sliced(*m_contentStart, m_emittedEnd - *m_contentStart) : QString(),
        c.form,
        c.promptAnchor,
        c.topical,
        c.writingType,
        c.mode,
        c.modifiers,
        c.doorHypothesisFlag,
        c.lengthClass,
        c.addresseeShape,
        c.addresseeDescriptor,
        c.objectiveGuess,
    };
    out.push_back({OpenerPartial::Completed{std::move(response)}});
    return out;
}

void OpenerStreamParser::readClassification(std::vector<OpenerPartial> &out)
{
    if (!m_classificationBlock.advance(m_buffer))
        return;
    const QStringView block = m_classificationBlock.content(m_buffer);
    OpenerPartial::ClassificationLanded c;
    c.form = enumFromRaw<FormClassifier>(childValue(block, u"form"));
    c.promptAnchor = nonEmpty(childValue(block, u"prompt_anchor"));
    c.topical = nonEmpty(childValue(block, u"topical"));
    c.writingType = enumFromRaw<WritingType>(childValue(block, u"writing_type"));
    c.mode = enumFromRaw<Mode>(childValue(block, u"mode"));
    c.modifiers = OpenerService::parseModifiers(childValue(block, u"modifiers"));
    c.doorHypothesisFlag = childValue(block, u"door_hypothesis").toLower() != QStringLiteral("false");
    c.lengthClass = enumFromRaw<LengthClass>(childValue(block, u"length_class"));
    c.addresseeShape = enumFromRaw<AddresseeShape>(childValue(block, u"addressee_shape"));
    c.addresseeDescriptor = nonEmpty(childValue(block, u"addressee_descriptor"));
    c.objectiveGuess = nonEmpty(childValue(block, u"objective_guess"));
    m_classification = c;
    out.push_back({std::move(c)});
}

// The opener's text ends at "</opener>" once that has come, else at the end
// of what arrived, less a tail that could still become "</opener>".
qsizetype OpenerStreamParser::openerEnd(bool final)
{
    if (const std::optional<qsizetype> close = m_openerClose.find(m_buffer))
        return *close;
    if (final)
        return m_buffer.size();
    // The longest such tail starts at the earliest '<' of the last few
    // characters from which the rest reads as the start of the tag.
    const QStringView buffer(m_buffer);
    for (qsizetype at = std::max(*m_textStart, buffer.size() - (openerClosing.size() - 1)); at < buffer.size(); ++at) {
        if (buffer[at] == u'<' && QStringView(openerClosing).startsWith(buffer.sliced(at)))
            return at;
    }
    return buffer.size();
}

void OpenerStreamParser::advanceOpener(std::vector<OpenerPartial> &out, bool final)
{
    if (!m_classification)
        return;
    if (!m_textStart) {
        const std::optional<qsizetype> at = m_openerStart.find(m_buffer);
        if (!at)
            return;
        m_textStart = *at + openerOpening.size();
        m_openerClose = detail::GrowingSearch(openerClosing, *m_textStart);
        m_scanned = *m_textStart;
    }
    // The end never moves back: a held tail is never longer than the part of
    // "</opener>" that has arrived.
    const qsizetype end = openerEnd(final);
    const QChar *text = m_buffer.constData();
    for (; m_scanned < end; ++m_scanned) {
        if (text[m_scanned].isSpace())
            continue;
        if (!m_contentStart) {
            m_contentStart = m_scanned;
            m_emittedEnd = m_scanned;
            m_sentenceScanned = m_scanned;
        }
        m_trimmedEnd = m_scanned + 1;
    }
    if (!m_contentStart || m_trimmedEnd <= m_emittedEnd)
        return;
    const bool wholeDelta = m_latest && m_emittedEnd == m_latestAt && m_trimmedEnd == m_latestAt + m_latest->size();
    out.push_back({OpenerPartial::OpenerToken{
        wholeDelta ? *m_latest : m_buffer.sliced(m_emittedEnd, m_trimmedEnd - m_emittedEnd)}});
    m_emittedEnd = m_trimmedEnd;
    if (m_firstSentenceSent)
        return;
    const bool complete =
        m_sentenceEnd.feed(QStringView(m_buffer).sliced(m_sentenceScanned, m_trimmedEnd - m_sentenceScanned));
    m_sentenceScanned = m_trimmedEnd;
    if (complete) {
        m_firstSentenceSent = true;
        out.push_back({OpenerPartial::FirstSentenceComplete{}});
    }
}

} // namespace scrivet
