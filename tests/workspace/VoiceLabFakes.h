/*
 * Test doubles for four Voice Lab model services. A service call goes into a PendingCalls queue
 * and hands back a future that stays open, so the code under test is left waiting. The test then
 * settles that call by its index, with a value, a canned reading or an error. Recorded arguments
 * are pushed before the call starts, which keeps the index of an argument equal to the index of
 * its call.
 */
#pragma once

// Model services for the Voice Lab tests whose answers a test releases by
// hand, so a test can act while a call is under way.

#include "llm/LLMError.h"
#include "voice/engine/HedgeJudging.h"
#include "voice/engine/VoiceImitating.h"
#include "voice/engine/VoicePieceReading.h"
#include "voice/engine/VoicePortraitWriting.h"

#include <QFuture>
#include <QPromise>
#include <memory>
#include <vector>

namespace scrivet::test {

// The calls made so far, each answered when the test says.
template <typename T>
class PendingCalls {
public:
    // QPromise can only be moved, so it is held by shared pointer. The stored copy keeps the
    // promise alive after the return; an unfinished promise that is destroyed cancels its future.
    QFuture<T> start()
    {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        m_calls.push_back(promise);
        return promise->future();
    }
    qsizetype count() const { return static_cast<qsizetype>(m_calls.size()); }
    // Calls count from 0 in the order they were made, so the third is index 2. The index is not
    // checked: wait for count() to exceed it first. Settle a call once, as a finished promise
    // takes no further result.
    void answer(qsizetype index, T value)
    {
        m_calls[index]->addResult(std::move(value));
        m_calls[index]->finish();
    }
    void fail(qsizetype index)
    {
        m_calls[index]->setException(std::make_exception_ptr(LLMError::server(500, QStringLiteral("down"))));
        m_calls[index]->finish();
    }

private:
    // Settled calls stay in the list, so later indexes do not shift.
    std::vector<std::shared_ptr<QPromise<T>>> m_calls;
};

class HeldPortraitWriter final : public VoicePortraitWriting {
public:
    QFuture<VoicePortraitReading> writePortrait(const VoicePortraitMaterial &material) override
    {
        materials.push_back(material);
        return calls.start();
    }
    // Answers call `index` with a portrait stamped with its material.
    void write(qsizetype index, const QString &summary = QStringLiteral("You write plainly."))
    {
        VoicePortraitReading reading;
        // The fingerprint comes from the material of this very call, so answering call 0 after
        // call 1 has begun gives a portrait that belongs to the older material.
        reading.materialFingerprint = materials[index].fingerprint();
        reading.headline = QStringLiteral("Plain and close");
        reading.brief.summary = summary;
        calls.answer(index, reading);
    }
    std::vector<VoicePortraitMaterial> materials;
    PendingCalls<VoicePortraitReading> calls;
};

class HeldHedgeJudge final : public HedgeJudging {
public:
    QFuture<std::vector<VoiceDecisions::JustifiedNote>> judgeHedges(const QStringList &sentences,
                                                                    const QString &) override
    {
        asked.push_back(sentences);
        return calls.start();
    }
    std::vector<QStringList> asked;
    PendingCalls<std::vector<VoiceDecisions::JustifiedNote>> calls;
};

class HeldImitator final : public VoiceImitating {
public:
    QFuture<QString> imitateParagraph(const VoiceSittingContent::ParagraphSource &, const QString &brief,
                                      qint64 length) override
    {
        briefs.append(brief);
        lengths.push_back(length);
        return calls.start();
    }
    QStringList briefs;
    std::vector<qint64> lengths;
    PendingCalls<QString> calls;
};

class HeldPieceReader final : public VoicePieceReading {
public:
    QFuture<VoicePieceReadingResult> readPiece(const VoicePiece &piece) override
    {
        pieces.push_back(piece);
        return calls.start();
    }
    // Placements queue apart from readings, so they do not shift the indexes that read() uses.
    // Their sentences are not recorded.
    QFuture<std::vector<OwnSentencePlacement>> placeOwnSentences(const std::vector<OwnSentence> &) override
    {
        return placements.start();
    }
    // Answers call `index` with one plain-or-ornate reading at `position`.
    void read(qsizetype index, double position)
    {
        VoicePieceReadingResult result;
        result.notes = {QStringLiteral("Plain.")};
        result.axes.push_back({VoiceAxis::plainOrnate, position, VoicePieceReadingResult::Confidence::high,
                               std::nullopt, QStringLiteral("Plainly said.")});
        calls.answer(index, result);
    }
    std::vector<VoicePiece> pieces;
    PendingCalls<VoicePieceReadingResult> calls;
    PendingCalls<std::vector<OwnSentencePlacement>> placements;
};

} // namespace scrivet::test
