#pragma once

#include "voice/engine/PortraitBuilder.h"

#include <QString>
#include <optional>

namespace scrivet {

class WorkspaceStore;

// The hunch screen after the sitting, without widgets: the gap the mentor
// listens for, found again in a portrait built now, and the words around it.
struct VoiceLabHunchModel {
    // None without an active gap, or when the portrait no longer holds it.
    std::optional<PortraitBuilder::Gap> hunch;
    // Eligible sources behind the reach mark on the hunch's axis; 1 without one.
    qint64 choices = 1;

    static VoiceLabHunchModel read(const WorkspaceStore &workspace);
    static VoiceLabHunchModel of(const PortraitBuilder::Portrait &portrait,
                                 const std::optional<VoiceDecisions::GapState> &activeGap);

    QString heading() const;
    QString body() const;
    QString marginEyebrow() const;
    // The sentence before the leave link: what counts, by kind.
    QString marginNote() const;

    static QString nothingMarginNote();
    static QString inPencil();
    static QString oneThingAtATime();
};

} // namespace scrivet
