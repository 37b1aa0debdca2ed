/*
 * Gathers the descriptions of the store's record types into one list, taking each from the type's
 * own staticEntity(). ScrivetStore::openAt asks for the list before it looks at the store file,
 * then hands it to the check for a due backup copy and to the backup run. The store's own open is
 * given only the path and its options, not this list.
 */
#include "app/ScrivetSchemaV1.h"

#include "model/brief/BriefDocument.h"
#include "model/conversation/CompositionTurn.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "model/conversation/InterviewTurn.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/critique/ReviewChange.h"
#include "model/critique/ReviewNote.h"
#include "model/critique/ReviewResult.h"
#include "model/critique/ReviewSnippet.h"
#include "model/discovery/DiscoveryHarvestRecord.h"
#include "model/discovery/MentorContext.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "model/project/Tag.h"
#include "model/voice/VoiceEvidence.h"
#include "model/voice/VoiceProfile.h"
#include "model/voice/VoiceSample.h"

namespace scrivet {

// The caller owns the vector, built anew on each call, but only borrows the entities its pointers
// lead to.
std::vector<const store::Entity *> ScrivetSchemaV1::models()
{
    // A new record type needs its include above and its entry here, or the backup steps are not
    // told of it.
    return {
        &Project::staticEntity(),
        &Prompt::staticEntity(),
        &Tag::staticEntity(),
        &InterviewTurn::staticEntity(),
        &Draft::staticEntity(),
        &CritiqueResult::staticEntity(),
        &MentorContext::staticEntity(),
        &WorkingNote::staticEntity(),
        &AssemblyBlock::staticEntity(),
        &Paragraph::staticEntity(),
        &CritiqueFinding::staticEntity(),
        &CritiqueConfirmation::staticEntity(),
        &DiscoveryHarvestRecord::staticEntity(),
        &CompositionTurn::staticEntity(),
        &ReviewNote::staticEntity(),
        &ReviewSnippet::staticEntity(),
        &ReviewResult::staticEntity(),
        &ReviewChange::staticEntity(),
        &DiscussionQueueItem::staticEntity(),
        &VoiceProfile::staticEntity(),
        &VoiceSample::staticEntity(),
        &VoiceEvidence::staticEntity(),
        &BriefDocument::staticEntity(),
    };
}

} // namespace scrivet
