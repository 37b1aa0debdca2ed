#pragma once

#include "model/conversation/InterviewTurn.h"
#include "model/discovery/BeatID.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <optional>
#include <utility>

namespace scrivet {

class LLMStream;
struct DiscoveryPartial;
template <typename Partial>
class PartialStream;

// One mentor turn of the discovery interview as read from the model's tagged
// reply: the visible follow-up and the signals that travel with it.
struct DiscoveryTurn {
    // The trimmed content of the first complete follow_up element.
    QString followUp;
    // Insufficient when there was no sufficiency element or its level was
    // missing or unknown.
    InterviewSufficiency sufficiency = InterviewSufficiency::insufficient;
    QString sufficiencyReason;
    std::optional<BeatID> currentBeat;
    std::optional<QString> proposedObjective;
    // Every complete, non-empty elevated element, in order.
    QStringList elevatedFragments;

    // Strings compare after canonical composition, so equivalent Unicode
    // spellings are equal.
    friend bool operator==(const DiscoveryTurn &a, const DiscoveryTurn &b);

    // The starting value of every parse: nothing read yet.
    static const DiscoveryTurn &empty();

    // Parses a streamed mentor reply. Every text delta is passed on as it
    // comes; each of the follow-up, sufficiency, beat and objective is
    // reported once, right after the delta that completes its element; the
    // whole turn comes last. The stream ends with the source's error, if
    // any, and then with no completed turn. Dropping the result stops the
    // source and its call.
    static std::unique_ptr<PartialStream<DiscoveryPartial>> parseStream(std::unique_ptr<LLMStream> events);

    // The trimmed text between the first "<name>" and the first "</name>"
    // after it.
    static std::optional<QString> extractTag(QStringView text, QStringView name);
    // The level (insufficient when unreadable) and trimmed reason of the
    // first complete sufficiency element.
    static std::optional<std::pair<InterviewSufficiency, QString>> parseSufficiency(QStringView text);
    // The level attribute of a sufficiency opening tag, in either kind of
    // quotes and any case.
    static std::optional<InterviewSufficiency> parseLevel(QStringView openingTag);
    // The trimmed, non-empty contents of every complete "<name>" element.
    static QStringList extractAllTags(QStringView text, QStringView name);
};

} // namespace scrivet
