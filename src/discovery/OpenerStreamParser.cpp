#include "discovery/OpenerStreamParser.h"

#include "core/GrowingText.h"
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

// How many characters at the start of `text` match those of "</opener>":
// all of the tag, or as many as there are when the text ends inside it.
// Written out, as most '<' in prose are told from the tag by the next
// character.
qsizetype matchedOfClosing(QStringView text)
{
    const qsizetype most = std::min(text.size(), openerClosing.size());
    qsizetype matched = 0;
    while (matched < most && text[matched] == openerClosing[matched])
        ++matched;
    return matched;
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
        // A growth and a plain copy: cheaper than an append for a delta of
        // a few characters. A long reply grows in room taken ahead, never by
        // copying what already arrived.
        reserveToGrow(m_buffer, delta->text.size());
        m_buffer.resize(m_latestAt + delta->text.size());
        std::copy(delta->text.cbegin(), delta->text.cend(), m_buffer.begin() + m_latestAt);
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
        openerRead ? takeOpenerText() : QString(),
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

QString OpenerStreamParser::takeOpenerText()
{
    // Cut down to the opener in place: the buffer is handed on whole, and
    // dropping its head only moves where the text starts.
    m_buffer.truncate(m_emittedEnd);
    m_buffer.remove(0, *m_contentStart);
    return std::move(m_buffer);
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

// Looks at the opener's characters that arrived, up to "</opener>" once
// that has come, else to the end of what arrived less a tail that could
// still become "</opener>" (unless no more will come). The tag is checked
// for only at a '<', so the scan costs each character one comparison more,
// and a delta costs nothing beyond its own characters.
void OpenerStreamParser::scanOpener(bool final)
{
    const QStringView buffer(m_buffer);
    const qsizetype end = m_close.value_or(buffer.size());
    for (; m_scanned < end; ++m_scanned) {
        const QChar c = buffer[m_scanned];
        if (c == u'<') {
            const qsizetype matched = matchedOfClosing(buffer.sliced(m_scanned));
            if (matched == openerClosing.size()) {
                m_close = m_scanned;
                return;
            }
            // A held tail is never longer than the part of the tag that has
            // arrived, so what was passed on never has to be taken back.
            if (!final && m_scanned + matched == buffer.size())
                return;
        }
        if (c.isSpace())
            continue;
        if (!m_contentStart) {
            m_contentStart = m_scanned;
            m_emittedEnd = m_scanned;
            m_sentenceScanned = m_scanned;
        }
        m_trimmedEnd = m_scanned + 1;
    }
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
        m_scanned = *m_textStart;
    }
    scanOpener(final);
    if (!m_contentStart || m_trimmedEnd <= m_emittedEnd)
        return;
    const bool wholeDelta = m_latest && m_emittedEnd == m_latestAt && m_trimmedEnd == m_latestAt + m_latest->size();
    // Named in full: building the aggregate from its member in place
    // (emplace_back) needs parenthesised aggregate initialisation, which
    // clang before 16 lacks. The move hands on the text without copying it.
    out.push_back(OpenerPartial{OpenerPartial::OpenerToken{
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
