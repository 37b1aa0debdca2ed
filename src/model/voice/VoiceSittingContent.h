#pragma once

#include "model/project/Mode.h"
#include "model/voice/VoiceAxis.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace scrivet {

// The fixed material of the Voice Lab's guided sitting: sentence pairs, reserve
// pairs, plain paragraphs to rewrite, the small page and the refusals. What the
// writer does with it is stored under these identifiers, so they never change.
class VoiceSittingContent final {
public:
    VoiceSittingContent() = delete;

    // Two sentences that say the same thing, one at each pole of an axis.
    struct Pair {
        QString id;
        VoiceAxis axis = VoiceAxis::plainOrnate;
        QString left;
        QString right;
        QString leftNote;
        QString rightNote;
        // The plain content of both, in lower case but for names; shown as
        // "The gist: ...".
        QString gist;

        friend bool operator==(const Pair &, const Pair &) = default;
    };

    // A flat paragraph the writer rewrites in their own voice.
    struct ParagraphSource {
        QString id;
        Mode mode = Mode::narrative;
        QString title;
        QString kind;
        QString text;

        friend bool operator==(const ParagraphSource &, const ParagraphSource &) = default;
    };

    struct SmallPage {
        QStringList options;
        // A limit to stay under, not a target.
        qint64 sentenceCeiling = 0;
        QString why;
        QString beforeNote;

        friend bool operator==(const SmallPage &, const SmallPage &) = default;
    };

    // A sentence the writer may be embarrassed to sign.
    struct Refusal {
        QString id;
        QString text;
        // What marking it says about the writer.
        QString note;

        friend bool operator==(const Refusal &, const Refusal &) = default;
    };

    // One pair per axis, in axis order: "pair-1" to "pair-10".
    static const std::vector<Pair> &pairs();
    // "reserve-" and the axis raw string, for seven of the axes.
    static const std::vector<Pair> &reservePairs();
    static const std::vector<ParagraphSource> &paragraphSources();
    static const SmallPage &smallPage();
    static const std::vector<Refusal> &refusals();

    // Exact identifier match, the pairs first, then the reserve pairs.
    static std::optional<Pair> pair(QStringView id);
    static std::optional<Pair> reservePair(VoiceAxis axis);
    static std::optional<ParagraphSource> paragraphSource(QStringView id);
};

} // namespace scrivet
