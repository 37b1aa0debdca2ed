#include "app/ScrivetSchemaV1.h"

#include "model/AssemblyBlock.h"
#include "model/BriefDocument.h"
#include "model/CompositionTurn.h"
#include "model/CritiqueConfirmation.h"
#include "model/CritiqueFinding.h"
#include "model/CritiqueResult.h"
#include "model/DiscoveryHarvestRecord.h"
#include "model/DiscussionQueueItem.h"
#include "model/Draft.h"
#include "model/InterviewTurn.h"
#include "model/MentorContext.h"
#include "model/Paragraph.h"
#include "model/Project.h"
#include "model/Prompt.h"
#include "model/ReviewChange.h"
#include "model/ReviewNote.h"
#include "model/ReviewResult.h"
#include "model/ReviewSnippet.h"
#include "model/Tag.h"
#include "model/VoiceEvidence.h"
#include "model/VoiceProfile.h"
#include "model/VoiceSample.h"
#include "model/WorkingNote.h"

namespace scrivet {

std::vector<const store::Entity *> ScrivetSchemaV1::models()
{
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
