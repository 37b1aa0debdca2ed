#pragma once

#include "composition/core/CompositionViewModel.h"
#include "model/voice/VoiceDecisions.h"
#include "workspace/RestoreNotice.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

// The editor pane's decisions: which of its states shows, which bands stand
// above the editor, the passage rule of a selection and the words of the
// notices.
namespace editorPane {

enum class State { waiting, drafting, failed };
State state(const CompositionViewModel::Phase &phase);
// The editor takes no typing while a draft or a review pass is generated
// or a review waits for the writer.
bool isLocked(const CompositionViewModel &viewModel);

// "Scrivet is drafting…", "Scrivet is drafting in your voice…"; empty while idle.
QString waitingStatus(const CompositionViewModel::Phase &phase, bool draftingFromVoiceBrief);
// "Discovery saved · 3 responses captured" while generating with writer turns.
std::optional<QString> discoveryLabel(const CompositionViewModel::Phase &phase, int writerTurnCount);

// A range of the editor's text in UTF-16 units.
struct Selection {
    qsizetype start = 0;
    qsizetype end = 0;
};
// The passage of a selection: the trimmed text of a non-empty range inside
// the buffer, when it has at least 20 characters; else none.
std::optional<QString> passage(const QString &buffer, const std::optional<Selection> &selection);
// Where the active paragraph is looked up: the range's start in characters
// from the buffer's start, when it lies inside the buffer.
std::optional<qsizetype> activeOffset(const QString &buffer, const std::optional<Selection> &selection);

// The restored-version banner belongs to the open piece and prompt.
bool restoreBannerShows(const std::optional<RestoreNotice> &notice, const QUuid &projectID,
                        const std::optional<QUuid> &activePromptID);

// The bands above the editor column, top to bottom.
struct Bands {
    bool restored = false;
    bool listening = false;
    // The selection actions and the queue confirmation share one place.
    bool selectionActions = false;
    bool queueConfirmation = false;
    bool commitFailure = false;
    bool passageProgress = false;
    bool passageError = false;
};
struct BandInputs {
    bool restoreBanner = false;
    bool listeningChip = false;
    bool selectedPassage = false;
    bool queueConfirmation = false;
    bool commitError = false;
    bool passageStreaming = false;
    bool passagePreview = false;
    bool passageError = false;
};
Bands bands(const BandInputs &inputs);

// The Voice Lab listening chip's sentence, when the active gap listens on
// this kind of piece.
std::optional<QString> listeningChipText(const std::optional<VoiceDecisions::GapState> &gap,
                                         const std::optional<QString> &pieceModeRaw);

// The notices' words.
QString restoredTitle(const RestoreNotice &notice);
QString restoredDetail(const RestoreNotice &notice);
QString commitFailureTitle();
QString passageProgressTitle();
QString passageProgressDetail(const QString &preview);

} // namespace editorPane

} // namespace scrivet
