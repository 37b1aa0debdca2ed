/*
 * Counts how often a paragraph was emptied and rewritten, and writes the rescue events to the log
 * as single lines of key=value pairs. Only the counting reads the edit history; the log functions
 * work from what they are passed.
 */
#include "composition/core/StuckSignal.h"

#include "core/Logging.h"

#include <cmath>

namespace scrivet {

int ParagraphEditHistory::deleteRewriteCycles() const
{
    int cycles = 0;
    bool dipped = false;
    for (const ParagraphEditEvent &event : events) {
        // Lengths from 13 to 39 change nothing, so small swings around one limit don't count. The
        // lengths 60, 5, 45, 8, 20, 41 give two cycles: 5 and 8 mark falls, 45 and 41 complete
        // them.
        if (event.charCount < 13) {
            dipped = true;
        } else if (event.charCount >= 40 && dipped) {
            ++cycles;
            dipped = false;
        }
    }
    return cycles;
}

void logRescueDetected(const StuckSignal &signal)
{
    if (const auto *repetition = std::get_if<StuckSignal::DeleteRewriteRepetition>(&signal.reason)) {
        qCInfo(lcRescue).noquote() << QStringLiteral("rescueDetected reason=repetition paragraph=%1 cycles=%2")
                                          .arg(QString::number(signal.paragraphIndex),
                                               QString::number(repetition->cycles));
    } else {
        // Reason has two alternatives, so this must be the idle one; with a third added, std::get
        // could throw here.
        const double seconds = std::get<StuckSignal::IdleOnParagraph>(signal.reason).seconds;
        qCInfo(lcRescue).noquote() << QStringLiteral("rescueDetected reason=idle paragraph=%1 idleSeconds=%2")
                                          .arg(QString::number(signal.paragraphIndex),
                                               QString::number(qint64(std::trunc(seconds))));
    }
}

void logRescueDismissed(int paragraphIndex, bool changedParagraph)
{
    qCInfo(lcRescue).noquote() << QStringLiteral("rescueDismissed paragraph=%1 reason=%2")
                                      .arg(QString::number(paragraphIndex),
                                           changedParagraph ? QStringLiteral("changedParagraph")
                                                            : QStringLiteral("resumedTyping"));
}

void logRescueAccepted(int paragraphIndex, bool seeRelatedMaterial)
{
    qCInfo(lcRescue).noquote() << QStringLiteral("rescueAccepted paragraph=%1 affordance=%2")
                                      .arg(QString::number(paragraphIndex),
                                           seeRelatedMaterial ? QStringLiteral("seeRelatedMaterial")
                                                              : QStringLiteral("talkItThrough"));
}

} // namespace scrivet
