#pragma once

#include "discovery/DiscoveryPartial.h"
#include "llm/PartialStream.h"
#include "model/discovery/ProjectContext.h"
#include "model/discovery/QualitySignal.h"

#include <memory>
#include <optional>
#include <variant>

namespace scrivet {

// What streams the mentor's turns of the discovery interview.
class DiscoveryStreaming {
public:
    // What the writer explicitly asked of the next mentor turn.
    struct UserIntent {
        // Go deeper along the deepening prompt the writer accepted.
        struct Deepen {
            QString prompt;
            friend bool operator==(const Deepen &, const Deepen &) = default;
        };
        // Pause and synthesise what has been said so far.
        struct TakeStock {
            friend bool operator==(const TakeStock &, const TakeStock &) = default;
        };

        std::variant<Deepen, TakeStock> value;

        static UserIntent deepen(QString prompt) { return {Deepen{std::move(prompt)}}; }
        static UserIntent takeStock() { return {TakeStock{}}; }
        friend bool operator==(const UserIntent &, const UserIntent &) = default;
    };

    // The input of one mentor turn. The context carries the conversation so
    // far, the writer's latest answer as its last turn.
    struct Request {
        ProjectContext context;
        std::optional<QualitySignal> qualitySignal;
        std::optional<UserIntent> userIntent;
        friend bool operator==(const Request &, const Request &) = default;
    };

    virtual ~DiscoveryStreaming() = default;

    // Returns at once with the call under way; every failure arrives through
    // the stream.
    virtual std::unique_ptr<PartialStream<DiscoveryPartial>> streamMentorTurn(const Request &request) = 0;
};

} // namespace scrivet
