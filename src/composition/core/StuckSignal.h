#pragma once

#include <QDateTime>
#include <QList>
#include <variant>

namespace scrivet {

// One committed change of a paragraph: when, and its length in characters after.
struct ParagraphEditEvent {
    QDateTime timestamp;
    qint64 charCount = 0;
    friend bool operator==(const ParagraphEditEvent &, const ParagraphEditEvent &) = default;
};

// The recent changes of one paragraph position, oldest first.
struct ParagraphEditHistory {
    // The room keeps this many of the newest events.
    static constexpr qsizetype maximumEvents = 16;

    QList<ParagraphEditEvent> events;

    // Times the paragraph fell below 13 characters and later came back to 40
    // or more; each cycle needs a new fall.
    int deleteRewriteCycles() const;

    friend bool operator==(const ParagraphEditHistory &, const ParagraphEditHistory &) = default;
};

// A sign that the writer is stuck on one paragraph.
struct StuckSignal {
    struct IdleOnParagraph {
        // Time on the paragraph since the caret entered it.
        double seconds = 0;
        friend bool operator==(const IdleOnParagraph &, const IdleOnParagraph &) = default;
    };
    struct DeleteRewriteRepetition {
        int cycles = 0;
        friend bool operator==(const DeleteRewriteRepetition &, const DeleteRewriteRepetition &) = default;
    };
    using Reason = std::variant<IdleOnParagraph, DeleteRewriteRepetition>;

    int paragraphIndex = 0;
    Reason reason;
    QDateTime detectedAt;

    friend bool operator==(const StuckSignal &, const StuckSignal &) = default;
};

// The rescue log lines (category "rescue").
void logRescueDetected(const StuckSignal &signal);
// `changedParagraph`: the caret moved on; otherwise the writer typed.
void logRescueDismissed(int paragraphIndex, bool changedParagraph);
// `seeRelatedMaterial`: the material; otherwise talking it through.
void logRescueAccepted(int paragraphIndex, bool seeRelatedMaterial);

} // namespace scrivet
