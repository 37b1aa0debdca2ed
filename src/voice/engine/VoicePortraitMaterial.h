#pragma once

#include "model/project/Mode.h"
#include "model/voice/VoiceAxis.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace scrivet {

// Everything a voice portrait is written from.
struct VoicePortraitMaterial {
    struct Piece {
        // The heading the model sees for the piece.
        QString label;
        std::optional<Mode> mode;
        QString text;

        friend bool operator==(const Piece &, const Piece &) = default;
    };

    // The answer to one sitting pair.
    struct Choice {
        VoiceAxis axis = VoiceAxis::plainOrnate;
        std::optional<QString> chosen;
        std::optional<QString> rejected;
        // The sentence the writer wrote instead.
        std::optional<QString> ownSentence;
        // Neither sentence sounded like the writer.
        bool neither = false;

        friend bool operator==(const Choice &, const Choice &) = default;
    };

    // The writer's own writing.
    std::vector<Piece> pieces;
    std::vector<Choice> choices;
    // Sentences the writer would be embarrassed to sign.
    QStringList refusals;
    // Passages by writers the writer admires; not the writer's writing.
    std::vector<Piece> admired;
    // Where the marks sit now, one line each, as shown.
    QStringList marksSummary;
    // What gave the mentor's imitations away in blind tests.
    QStringList corrections;

    friend bool operator==(const VoicePortraitMaterial &, const VoicePortraitMaterial &) = default;

    // 64-bit FNV-1a over the material in lower-case hexadecimal. The order of
    // pieces, admired passages, choices and refusals does not count, nor do
    // modes, rejected sentences or the marks summary; the order of
    // corrections does.
    QString fingerprint() const;
};

} // namespace scrivet
