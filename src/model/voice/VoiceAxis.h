#pragma once

#include "core/RawEnum.h"
#include "model/project/Mode.h"

#include <QString>
#include <optional>
#include <utility>

namespace scrivet {

// The ten axes the Voice Lab places the writer's prose on, in case order.
// Each is a scale from 0 (left pole) to 100 (right pole).
enum class VoiceAxis {
    plainOrnate,
    hedgedCommitted,
    clippedRolling,
    coolWarm,
    concreteAbstract,
    absentPresent,
    earnestWry,
    directOblique,
    formalConversational,
    compressedUnfolded,
};

template <>
struct RawEnum<VoiceAxis> {
    static constexpr RawCase<VoiceAxis> cases[] = {
        {VoiceAxis::plainOrnate, "plainOrnate"},
        {VoiceAxis::hedgedCommitted, "hedgedCommitted"},
        {VoiceAxis::clippedRolling, "clippedRolling"},
        {VoiceAxis::coolWarm, "coolWarm"},
        {VoiceAxis::concreteAbstract, "concreteAbstract"},
        {VoiceAxis::absentPresent, "absentPresent"},
        {VoiceAxis::earnestWry, "earnestWry"},
        {VoiceAxis::directOblique, "directOblique"},
        {VoiceAxis::formalConversational, "formalConversational"},
        {VoiceAxis::compressedUnfolded, "compressedUnfolded"},
    };
};

// A core axis holds across every kind of writing; a register axis is
// expected to shift with the piece's mode, so its positions, gaps and
// verdicts are kept per mode.
enum class VoiceAxisLayer {
    core,
    register_,
};

template <>
struct RawEnum<VoiceAxisLayer> {
    static constexpr RawCase<VoiceAxisLayer> cases[] = {
        {VoiceAxisLayer::core, "core"},
        {VoiceAxisLayer::register_, "register"},
    };
};

// A detected axis is measured by the program's own detectors; a
// model-judgment axis is placed only by the model reading the text.
enum class VoiceAxisScoring {
    detected,
    modelJudgment,
};

template <>
struct RawEnum<VoiceAxisScoring> {
    static constexpr RawCase<VoiceAxisScoring> cases[] = {
        {VoiceAxisScoring::detected, "detected"},
        {VoiceAxisScoring::modelJudgment, "modelJudgment"},
    };
};

// The reading guide of one axis, shown under the headings "What it is",
// "What it does to a reader", "Toward <pole>" (one per pole) and
// "Good practice".
struct VoiceAxisGuide {
    // One pole: "When and why", "How", "Writers known for it".
    struct End {
        QString when;
        QString how;
        QString writers;

        friend bool operator==(const End &, const End &) = default;
    };

    QString meaning;
    QString impact;
    End left;
    End right;
    QString practice;

    friend bool operator==(const VoiceAxisGuide &, const VoiceAxisGuide &) = default;
};

// (left label, right label): the names of the 0 and 100 ends.
std::pair<QString, QString> poleLabels(VoiceAxis axis);
// The one-line description shown beside the axis.
QString axisDescription(VoiceAxis axis);
// The scale definition given to the model and shown to the writer.
QString anchorDefinition(VoiceAxis axis);
const VoiceAxisGuide &guide(VoiceAxis axis);
VoiceAxisLayer layer(VoiceAxis axis);
VoiceAxisScoring scoring(VoiceAxis axis);

// The decision on a gap between where the writer writes and where they reach.
enum class VoiceVerdict {
    work,
    try_,
    leave,
};

template <>
struct RawEnum<VoiceVerdict> {
    static constexpr RawCase<VoiceVerdict> cases[] = {
        {VoiceVerdict::work, "work"},
        {VoiceVerdict::try_, "try"},
        {VoiceVerdict::leave, "leave"},
    };
};

// "Work", "Try", "Leave".
QString label(VoiceVerdict verdict);
// The meaning shown beside the label ("worth coaching toward", ...).
QString meaning(VoiceVerdict verdict);

// The verdict suggested until the writer chooses one: by mode for a register
// axis when a mode is given, otherwise work for a detected axis and try for a
// model-judgment one.
VoiceVerdict suggestedVerdict(VoiceAxis axis, std::optional<Mode> mode);

} // namespace scrivet
