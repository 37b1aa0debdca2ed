/*
 * Chooses the mentor's system prompt for a piece and supplies its text. Unlike discoveryLayerFor,
 * the choice has a result for every mode: artistic pieces get a prompt of their own, and narrative
 * is the fallback.
 */
#include "discovery/DiscoveryMentorPrompt.h"

#include "discovery/ResourceText_p.h"

namespace scrivet {

DiscoveryMentorPrompt discoveryMentorPromptFor(Mode mode, WritingType type)
{
    switch (mode) {
    case Mode::analytical: return DiscoveryMentorPrompt::analytical;
    case Mode::transactional:
        if (type == WritingType::coverLetter)
            return DiscoveryMentorPrompt::coverLetter;
        if (type == WritingType::letter)
            return DiscoveryMentorPrompt::letter;
        // Takes in every transactional type but the two above; a transactional speech, for
        // example, is interviewed with the note prompt.
        return DiscoveryMentorPrompt::note;
    case Mode::artistic: return DiscoveryMentorPrompt::poem;
    case Mode::narrative:
    case Mode::reflective:
    case Mode::ambiguous: break;
    }
    return DiscoveryMentorPrompt::narrative;
}

const QString &discoveryMentorPromptText(DiscoveryMentorPrompt prompt)
{
    // The first call reads all six texts, whichever one is asked for; later calls only pick. Being
    // static, they outlive every caller's reference.
    static const QString narrative = detail::resourceText(QStringLiteral(":/prompts/discovery-mentor-narrative.txt"));
    static const QString analytical = detail::resourceText(QStringLiteral(":/prompts/discovery-mentor-analytical.txt"));
    static const QString poem = detail::resourceText(QStringLiteral(":/prompts/discovery-mentor-poem.txt"));
    static const QString note = detail::resourceText(QStringLiteral(":/prompts/discovery-mentor-note.txt"));
    static const QString letter = detail::resourceText(QStringLiteral(":/prompts/discovery-mentor-letter.txt"));
    static const QString coverLetter =
        detail::resourceText(QStringLiteral(":/prompts/discovery-mentor-cover-letter.txt"));
    // There is no default case, so a compiler that checks switches can report a prompt added to
    // the enum but not here.
    switch (prompt) {
    case DiscoveryMentorPrompt::narrative: return narrative;
    case DiscoveryMentorPrompt::analytical: return analytical;
    case DiscoveryMentorPrompt::poem: return poem;
    case DiscoveryMentorPrompt::note: return note;
    case DiscoveryMentorPrompt::letter: return letter;
    case DiscoveryMentorPrompt::coverLetter: break;
    }
    return coverLetter;
}

} // namespace scrivet
