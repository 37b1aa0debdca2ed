#include "core/Logging.h"

// The diagnostic events come at every open, commit, turn and run: their info
// lines are written only where the logging rules ask for them
// ("scrivet.composition.paragraph-diag.info=true"); errors always are.
Q_LOGGING_CATEGORY(lcParagraphDiag, "scrivet.composition.paragraph-diag", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRescue, "scrivet.composition.rescue", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDiscoveryDiag, "scrivet.concept.discovery-diag", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCritiqueTiming, "scrivet.critique.critique-timing", QtWarningMsg)
