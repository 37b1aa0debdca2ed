/*
 * Turns the view model's phases, a text selection and the pane's flags into plain values to show:
 * a state, a lock, band flags, an offset and sentences. The functions keep nothing between calls
 * and change none of their inputs, so they need no order of calls. Selections come in as UTF-16
 * units, while the passage length and the active offset are counted in graphemes through one
 * shared helper. An absent optional or an empty string means there is nothing to show.
 */
#include "composition/core/EditorPaneLayout.h"

#include "model/project/Mode.h"
#include "model/voice/VoiceAxis.h"

#include <QTextBoundaryFinder>

namespace scrivet::editorPane {

namespace {

// The finder starts at position 0 and gives -1 once it is past the end, so each step closes one
// grapheme and empty text counts 0. An "e" followed by a combining accent is two UTF-16 units but
// counts once.
qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

// Idle and generating share the waiting state; waitingStatus() tells them apart by giving words
// only for generating.
State state(const CompositionViewModel::Phase &phase)
{
    using Kind = CompositionViewModel::Phase::Kind;
    switch (phase.kind) {
    case Kind::idle:
    case Kind::generating: return State::waiting;
    case Kind::ready: return State::drafting;
    case Kind::failed: return State::failed;
    }
    // Reached only by a value outside the enumerators. With no default case above, a compiler can
    // warn when a new kind is left out.
    return State::waiting;
}

// The draft and the review have separate phases, and either can lock: a ready draft is still
// locked while its review is generating or reviewing.
bool isLocked(const CompositionViewModel &viewModel)
{
    using Kind = CompositionViewModel::ReviewPhase::Kind;
    return viewModel.phase().kind == CompositionViewModel::Phase::Kind::generating ||
        viewModel.reviewPhase().kind == Kind::generating || viewModel.reviewPhase().kind == Kind::reviewing;
}

QString waitingStatus(const CompositionViewModel::Phase &phase, bool draftingFromVoiceBrief)
{
    if (phase.kind != CompositionViewModel::Phase::Kind::generating)
        return {};
    return draftingFromVoiceBrief ? QStringLiteral("Scrivet is drafting in your voice…")
                                  : QStringLiteral("Scrivet is drafting…");
}

std::optional<QString> discoveryLabel(const CompositionViewModel::Phase &phase, int writerTurnCount)
{
    // No turns gives no label at all, so "0 responses" is never shown.
    if (phase.kind != CompositionViewModel::Phase::Kind::generating || writerTurnCount < 1)
        return std::nullopt;
    return QStringLiteral("Discovery saved · ") + QString::number(writerTurnCount) +
        (writerTurnCount == 1 ? QStringLiteral(" response") : QStringLiteral(" responses")) +
        QStringLiteral(" captured");
}

std::optional<QString> passage(const QString &buffer, const std::optional<Selection> &selection)
{
    // The bounds are checked before mid(), which would quietly clip a range that runs past the
    // buffer and return less than was selected. The end is exclusive, so an end equal to the
    // buffer's size is valid.
    if (!selection || selection->end <= selection->start || selection->start < 0 || selection->end > buffer.size())
        return std::nullopt;
    const QString trimmed = buffer.mid(selection->start, selection->end - selection->start).trimmed();
    // Measured after trimming: 15 letters with ten spaces around them span 25 units but count 15,
    // and are refused.
    if (graphemeCount(trimmed) < 20)
        return std::nullopt;
    return trimmed;
}

std::optional<qsizetype> activeOffset(const QString &buffer, const std::optional<Selection> &selection)
{
    // Only the start matters here, so a bare caret with start equal to end is accepted, also at
    // the very end of the buffer.
    if (!selection || selection->start < 0 || selection->start > buffer.size())
        return std::nullopt;
    // Converts units to graphemes: after one emoji of two UTF-16 units, a start of 2 becomes
    // offset 1.
    return graphemeCount(buffer.left(selection->start));
}

bool restoreBannerShows(const std::optional<RestoreNotice> &notice, const QUuid &projectID,
                        const std::optional<QUuid> &activePromptID)
{
    return notice && notice->projectID == projectID && notice->promptID == activePromptID;
}

Bands bands(const BandInputs &inputs)
{
    Bands bands;
    bands.restored = inputs.restoreBanner;
    bands.listening = inputs.listeningChip;
    bands.selectionActions = inputs.selectedPassage;
    // The selection actions win the shared place: with both inputs true only they show, and the
    // confirmation can return once no passage is selected.
    bands.queueConfirmation = !inputs.selectedPassage && inputs.queueConfirmation;
    bands.commitFailure = inputs.commitError;
    // Streaming alone isn't enough, because the band's detail line quotes the preview.
    bands.passageProgress = inputs.passageStreaming && inputs.passagePreview;
    bands.passageError = inputs.passageError;
    return bands;
}

std::optional<QString> listeningChipText(const std::optional<VoiceDecisions::GapState> &gap,
                                         const std::optional<QString> &pieceModeRaw)
{
    if (!gap || gap->stage != VoiceDecisions::GapState::Stage::listening)
        return std::nullopt;
    // A missing, unknown or ambiguous mode ends up as the same absent value, so the test below has
    // one case for "mode not known".
    std::optional<Mode> pieceMode = pieceModeRaw ? enumFromRaw<Mode>(*pieceModeRaw) : std::nullopt;
    if (pieceMode == Mode::ambiguous)
        pieceMode.reset();
    // A gap without a mode listens on every piece. A gap with one needs a known, equal piece mode,
    // so an ambiguous piece gets no chip for it.
    if (gap->mode && (!pieceMode || *pieceMode != *gap->mode))
        return std::nullopt;
    QString description = axisDescription(gap->axis).toLower();
    // The last character is cut whatever it is, so that the sentence can run on; an axis
    // description has to end in a mark that can go, such as a full stop.
    description.chop(1);
    return QStringLiteral("Voice Lab is listening for ") + description +
        QStringLiteral(" in this draft. When you're ready, send it to Critique or save a version — that's when I "
                       "read it.");
}

QString restoredTitle(const RestoreNotice &notice)
{
    return QStringLiteral("Restored from v") + QString::number(notice.sourceVersion);
}

// The two notices name different versions: when v3 is restored as v6, the title says v3 and this
// line says v6.
QString restoredDetail(const RestoreNotice &notice)
{
    return QStringLiteral("You're now editing v") + QString::number(notice.newVersion) +
        QStringLiteral(" — start typing to dismiss.");
}

QString commitFailureTitle()
{
    return QStringLiteral("Your last edit wasn't saved");
}

QString passageProgressTitle()
{
    return QStringLiteral("Scrivet is reading the passage…");
}

QString passageProgressDetail(const QString &preview)
{
    return QStringLiteral("Feedback cards will appear in the Critique tab when ready · \"") + preview +
        QStringLiteral("\"");
}

} // namespace scrivet::editorPane
