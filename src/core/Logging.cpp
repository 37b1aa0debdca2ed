#include "core/Logging.h"

Q_LOGGING_CATEGORY(lcParagraphDiag, "scrivet.composition.paragraph-diag")
Q_LOGGING_CATEGORY(lcRescue, "scrivet.composition.rescue")
Q_LOGGING_CATEGORY(lcDiscoveryDiag, "scrivet.concept.discovery-diag")
Q_LOGGING_CATEGORY(lcCritiqueTiming, "scrivet.critique.critique-timing")
