#include "core/Logging.h"

// The paragraph events come at every open and every commit: their info lines
// are written only where the logging rules ask for them
// ("scrivet.composition.paragraph-diag.info=true"); errors always are.
Q_LOGGING_CATEGORY(lcParagraphDiag, "scrivet.composition.paragraph-diag", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRescue, "scrivet.composition.rescue")
Q_LOGGING_CATEGORY(lcDiscoveryDiag, "scrivet.concept.discovery-diag")
Q_LOGGING_CATEGORY(lcCritiqueTiming, "scrivet.critique.critique-timing")
