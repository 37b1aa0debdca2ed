#pragma once

#include "composition/services/ReviewChangeList.h"

#include <QString>
#include <variant>

namespace scrivet {

// One event of a review pass's stream: reply text as it arrives, the parsed
// change list once at the end, then `Completed`.
struct ReviewPartial {
    struct TextDelta {
        QString text;
        friend bool operator==(const TextDelta &, const TextDelta &) = default;
    };
    struct ChangeList {
        ReviewChangeList list;
        friend bool operator==(const ChangeList &, const ChangeList &) = default;
    };
    struct Completed {
        friend bool operator==(const Completed &, const Completed &) = default;
    };

    std::variant<TextDelta, ChangeList, Completed> value;

    static ReviewPartial textDelta(QString text) { return {TextDelta{std::move(text)}}; }
    static ReviewPartial changeList(ReviewChangeList list) { return {ChangeList{std::move(list)}}; }
    static ReviewPartial completed() { return {Completed{}}; }

    friend bool operator==(const ReviewPartial &, const ReviewPartial &) = default;
};

} // namespace scrivet
