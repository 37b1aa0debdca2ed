#pragma once

#include "composition/core/CompositionTask.h"
#include "llm/PartialStream.h"
#include "workspace/PieceModelWork.h"
#include "workspace/PieceScope.h"
#include "workspace/PieceStream.h"

#include <QLatin1StringView>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

namespace scrivet {

class CompositionViewModel;
class Project;
namespace store {
class Context;
}

namespace detail {

// The workspace's active project; none without a workspace.
Project *activeProjectOf(const CompositionViewModel &model);
// The open piece and prompt; none without an active project.
std::optional<PieceScope> openScope(const CompositionViewModel &model);
// Whether the room shows `scope` now.
bool isShowing(const CompositionViewModel &model, const PieceScope &scope);
// Saves; a failure is logged under `what` and the changes stay pending.
void saveOrLog(store::Context &context, const char *what);
// The sentences of a text, as the authorship ledger records them.
QStringList ledgerSentences(const QString &text);
// The buffer's paragraph texts, in order.
QStringList bufferParagraphTexts(const CompositionViewModel &model);

// The room's work as the workspace's piece work names it: a room that
// comes back asks by these names whether the work still runs.
inline constexpr QLatin1StringView inlineCritiqueWork{"composition.inline-critique"};
inline constexpr QLatin1StringView reviewWork{"composition.review"};
inline constexpr QLatin1StringView ambientRemarkWork{"composition.ambient-remark"};
inline constexpr QLatin1StringView passageFeedbackWork{"composition.passage-feedback"};
inline constexpr QLatin1StringView handoffWork{"composition.handoff"};
inline constexpr QLatin1StringView conversationReplyWork{"composition.reply"};
// A stream of the piece's work followed by the workspace's piece work under
// `kind` (pieceWorkKind; workspace/PieceStream.h), as a task of the room's.
template <typename Partial, typename Take, typename End>
CompositionTask followPieceStream(PieceModelWork &work, const QUuid &projectID, const QString &kind,
                                  std::unique_ptr<PartialStream<Partial>> stream, Take take, End end)
{
    return CompositionTask::of(
        scrivet::followPieceStream(work, projectID, kind, std::move(stream), std::move(take), std::move(end)));
}

} // namespace detail

} // namespace scrivet
