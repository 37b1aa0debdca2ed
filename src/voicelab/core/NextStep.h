#pragma once

#include <QList>
#include <QString>

namespace scrivet::VoiceLabPresentation {

// What the Voice Lab proposes to do next: a headline, a detail and the
// actions offered, in display order. Equal when every field is equal.
struct NextStep {
    // Where the writer stands, in the order the rules are tried last to first.
    enum class Stage { notStarted, sittingInProgress, readingPortrait, listening, findingWaiting, thread, quiet };
    // What a step offers; the screen showing the step decides what each does.
    enum class Action { continueSitting, openPortrait, openMirror, startDraft, bringPage };

    Stage stage = Stage::notStarted;
    QString headline;
    QString detail;
    QList<Action> actions;

    friend bool operator==(const NextStep &, const NextStep &) = default;
};

} // namespace scrivet::VoiceLabPresentation
