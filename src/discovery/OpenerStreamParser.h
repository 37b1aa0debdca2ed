#pragma once

#include "discovery/GrowingElement_p.h"
#include "discovery/OpenerPartial.h"
#include "llm/AnthropicStreamEvent.h"

#include <optional>
#include <vector>

namespace scrivet {

// The parse of the door's streamed reply, fed its events in order: the
// classification as soon as its block is complete, then the opener's text as
// it grows. Every search resumes where it stopped and the opener's text is
// extended, never rebuilt, so the whole parse costs time linear in the
// reply's length however finely it was cut. A trailing piece of text that
// could be the start of "</opener>" is held back until it completes the tag
// or proves to be text, so no part of the tag is ever emitted as opener text.
class OpenerStreamParser {
public:
    OpenerStreamParser();

    // The partials one event gives. A message stop ends the parse with the
    // final steps; events after the end are ignored.
    std::vector<OpenerPartial> take(const AnthropicStreamEvent &event);
    // The final steps of a reply that ended without a message stop; nothing
    // when the parse had already ended.
    std::vector<OpenerPartial> finish();
    bool isFinished() const { return m_finished; }

    // The opener step: extends the opener's text to what has arrived.
    // `final` releases a held-back tail, since no more text will come.
    void advanceOpener(std::vector<OpenerPartial> &out, bool final);

private:
    void readClassification(std::vector<OpenerPartial> &out);
    void scanOpener(bool final);
    // The opener's text, without copying it: the parse has ended.
    QString takeOpenerText();

    QString m_buffer;
    detail::GrowingElement m_classificationBlock;
    std::optional<OpenerPartial::ClassificationLanded> m_classification;
    detail::GrowingSearch m_openerStart;
    // Where the opener's text starts in the buffer, once "<opener>" has come.
    std::optional<qsizetype> m_textStart;
    // Where "</opener>" starts, once it has come.
    std::optional<qsizetype> m_close;
    // The first character of the opener that is not white space.
    std::optional<qsizetype> m_contentStart;
    // How far the opener's characters have been looked at (a held tail that
    // could still become "</opener>" is looked at again), and where its text
    // ends without trailing white space.
    qsizetype m_scanned = 0;
    qsizetype m_trimmedEnd = 0;
    qsizetype m_emittedEnd = 0;
    detail::SentenceEndScan m_sentenceEnd;
    qsizetype m_sentenceScanned = 0;
    bool m_firstSentenceSent = false;
    bool m_finished = false;
    // The delta being taken and where it starts in the buffer: a token that
    // is exactly that delta shares its text instead of copying it.
    const QString *m_latest = nullptr;
    qsizetype m_latestAt = -1;
};

} // namespace scrivet
