#pragma once

#include "core/Json.h"
#include "model/project/Mode.h"
#include "model/voice/VoiceAxis.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace scrivet {

// Everything the Voice Lab remembers that is not a measurement. Stored as one
// JSON value in the writer's voice profile.
struct VoiceDecisions {
    // The one gap the Voice Lab listens for in the writer's drafts.
    struct GapState {
        enum class Stage { listening, mirror, thread, paused };

        VoiceAxis axis = VoiceAxis::plainOrnate;
        std::optional<Mode> mode;
        Stage stage = Stage::listening;
        bool confirmed = false;
        QDateTime updatedAt;

        friend bool operator==(const GapState &, const GapState &) = default;
        Json toJson() const;
        static GapState fromJson(const QJsonValue &value);
    };

    struct SittingProgress {
        // The writer's answer to one sitting pair.
        struct PairAnswer {
            enum class Case { left, right, neither, pass, own };

            Case answer = Case::pass;
            // The writer's own sentence, for `own` only.
            QString sentence;

            static PairAnswer own(QString sentence) { return PairAnswer{Case::own, std::move(sentence)}; }

            friend bool operator==(const PairAnswer &, const PairAnswer &) = default;
            // {"left":{}} ... {"own":{"_0":sentence}}.
            Json toJson() const;
            static PairAnswer fromJson(const QJsonValue &value);
        };

        // Keyed by the pair's identifier.
        std::map<QString, PairAnswer> pairAnswers;
        // Reserve pairs still to ask; empty skips the reserve step.
        QStringList reserveQueue;
        // The kept rewrite per plain paragraph, keyed by its identifier.
        std::map<QString, QString> paragraphs;
        bool paragraphsPassed = false;
        std::optional<QString> smallPage;
        bool smallPagePassed = false;
        // Carried in the stored form; nothing reads or sets these four.
        std::optional<QString> paragraph;
        bool paragraphPassed = false;
        std::map<QString, QString> pages;
        std::set<QString> pagesPassed;
        bool refusalsDone = false;
        // When the sitting was first finished.
        std::optional<QDateTime> finishedAt;

        friend bool operator==(const SittingProgress &, const SittingProgress &) = default;
        // Every key may be missing; a present key that does not decode fails the whole progress.
        Json toJson() const;
        static SittingProgress fromJson(const QJsonValue &value);
    };

    struct JustifiedNote {
        QString sentence;
        QString reason;

        friend bool operator==(const JustifiedNote &, const JustifiedNote &) = default;
        Json toJson() const;
        static JustifiedNote fromJson(const QJsonValue &value);
    };

    // What a listened draft showed about the active gap.
    struct MirrorFinding {
        enum class Outcome { confirmed, disconfirmed };

        Outcome outcome = Outcome::confirmed;
        VoiceAxis axis = VoiceAxis::plainOrnate;
        std::optional<Mode> mode;
        QUuid projectID;
        QUuid draftID;
        qint64 draftVersion = 0;
        QString pieceTitle;
        QDateTime draftDate;
        std::optional<QString> wrote;
        std::optional<QString> chose;
        bool choseIsWritersOwn = false;
        QStringList others;
        std::vector<JustifiedNote> leftAlone;
        std::optional<QUuid> sampleID;

        friend bool operator==(const MirrorFinding &, const MirrorFinding &) = default;
        Json toJson() const;
        static MirrorFinding fromJson(const QJsonValue &value);
    };

    // The last piece of the writer's the portrait learned from.
    struct LearnedFrom {
        QString title;
        QDateTime draftDate;

        friend bool operator==(const LearnedFrom &, const LearnedFrom &) = default;
        Json toJson() const;
        static LearnedFrom fromJson(const QJsonValue &value);
    };

    // A passage by another writer that the writer admires.
    struct AdmiredPassage {
        QUuid id;
        QString text;
        // The empty string when not given.
        QString author;
        QDateTime addedAt;

        friend bool operator==(const AdmiredPassage &, const AdmiredPassage &) = default;
        Json toJson() const;
        static AdmiredPassage fromJson(const QJsonValue &value);
    };

    // One round of the blind test.
    struct BlindTest {
        // The sitting paragraph whose rewrite the round used.
        QString sourceID;
        QDateTime date;
        bool spotted = false;
        // What gave the mentor's rewrite away, in the writer's words.
        std::optional<QString> gaveAway;

        friend bool operator==(const BlindTest &, const BlindTest &) = default;
        Json toJson() const;
        static BlindTest fromJson(const QJsonValue &value);
    };

    qint64 schemaVersion = 1;
    // The writer's verdict on a gap, keyed by verdictKey().
    std::map<QString, VoiceVerdict> verdictOverrides;
    // Ids of the refusals the writer ticked.
    std::set<QString> wonts;
    std::optional<GapState> activeGap;
    SittingProgress sitting;
    std::vector<AdmiredPassage> admired;
    std::optional<MirrorFinding> pendingFinding;
    bool introDismissed = false;
    std::optional<LearnedFrom> lastLearned;
    // Source identifiers the voice reading service has already read.
    std::set<QString> modelReadSources;
    bool briefTravels = true;
    std::vector<BlindTest> blindTests;

    friend bool operator==(const VoiceDecisions &, const VoiceDecisions &) = default;

    // "axis|mode" (or "axis|all") for a register axis; the axis alone otherwise.
    static QString verdictKey(VoiceAxis axis, std::optional<Mode> mode);
    // The trimmed, non-empty giveaway notes of the blind tests, in order.
    QStringList blindTestGiveaways() const;

    // Missing or null keys keep their defaults. `sitting`, `pendingFinding`,
    // `lastLearned` and `blindTests` fall back on their own when they do not
    // decode; any other bad key fails the whole value.
    Json toJson() const;
    static VoiceDecisions fromJson(const QJsonValue &value);
    static std::optional<VoiceDecisions> decode(const QByteArray &bytes);
    // No bytes when the value cannot be encoded.
    std::optional<QByteArray> encode() const;
};

template <>
struct RawEnum<VoiceDecisions::GapState::Stage> {
    static constexpr RawCase<VoiceDecisions::GapState::Stage> cases[] = {
        {VoiceDecisions::GapState::Stage::listening, "listening"},
        {VoiceDecisions::GapState::Stage::mirror, "mirror"},
        {VoiceDecisions::GapState::Stage::thread, "thread"},
        {VoiceDecisions::GapState::Stage::paused, "paused"},
    };
};

template <>
struct RawEnum<VoiceDecisions::SittingProgress::PairAnswer::Case> {
    using Case = VoiceDecisions::SittingProgress::PairAnswer::Case;
    static constexpr RawCase<Case> cases[] = {
        {Case::left, "left"}, {Case::right, "right"}, {Case::neither, "neither"},
        {Case::pass, "pass"}, {Case::own, "own"},
    };
};

template <>
struct RawEnum<VoiceDecisions::MirrorFinding::Outcome> {
    static constexpr RawCase<VoiceDecisions::MirrorFinding::Outcome> cases[] = {
        {VoiceDecisions::MirrorFinding::Outcome::confirmed, "confirmed"},
        {VoiceDecisions::MirrorFinding::Outcome::disconfirmed, "disconfirmed"},
    };
};

} // namespace scrivet
