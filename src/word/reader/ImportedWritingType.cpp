/*
 * Maps a writing type to the mode and modifiers it implies, and writes an import's classification
 * into its project. The two lookups supply what the classification left out, so an adopted type
 * gets a mode even when none was detected. Everything depends on the project's current type still
 * matching the one noted at the start; a difference ends the call before anything is written.
 */
#include "word/reader/ImportedWritingType.h"

#include "model/project/Project.h"

namespace scrivet {

Mode modeForWritingType(WritingType type)
{
    switch (type) {
    case WritingType::studentApplication:
    case WritingType::memoir:
    case WritingType::shortStory: return Mode::narrative;
    case WritingType::studentSchoolAssignment:
    case WritingType::analyticalReport:
    case WritingType::academicPaper:
    case WritingType::personalEssay: return Mode::analytical;
    case WritingType::speech: return Mode::ambiguous;
    case WritingType::journal: return Mode::reflective;
    case WritingType::poem: return Mode::artistic;
    case WritingType::coverLetter:
    case WritingType::note:
    case WritingType::letter:
    case WritingType::proposal:
    case WritingType::statusUpdate:
    case WritingType::marketingCopy:
    case WritingType::pressRelease: return Mode::transactional;
    }
    // Reached by a value that matches no case. Since the switch has no default label, compilers
    // that warn about unhandled enumerators can point out a type added later.
    return Mode::analytical;
}

std::set<Modifier> defaultModifiers(WritingType type)
{
    switch (type) {
    case WritingType::letter:
    case WritingType::personalEssay:
    case WritingType::memoir: return {Modifier::voiceLoaded};
    case WritingType::speech: return {Modifier::performed};
    case WritingType::shortStory:
    case WritingType::poem: return {Modifier::artistic};
    case WritingType::pressRelease: return {Modifier::formallyConventionalized};
    default: return {};
    }
}

void applyWritingType(Project &project, std::optional<WritingType> detectedType, std::optional<Mode> detectedMode,
                      const std::set<Modifier> &detectedModifiers, WritingType typeAtStart)
{
    const WritingType current = writingTypeOrStudentApplication(project.writingTypeRaw());
    if (current != typeAtStart)
        return;
    const bool adoptable = detectedType && *detectedType != WritingType::studentApplication &&
        *detectedType != WritingType::studentSchoolAssignment && *detectedType != WritingType::academicPaper;
    if (adoptable) {
        project.writingTypeRaw.set(rawValue(*detectedType));
        // Replaces an existing mode too. A detected speech without a detected mode gets
        // Mode::ambiguous, and the modifier performed if neither the project nor the detection has
        // modifiers.
        project.setMode(detectedMode.value_or(modeForWritingType(*detectedType)));
        if (project.modifiers().empty())
            project.setModifiers(detectedModifiers.empty() ? defaultModifiers(*detectedType) : detectedModifiers);
        return;
    }
    // Falls back on the project's own type, not the detected one: with journal set, no mode and
    // academicPaper detected, the mode becomes reflective.
    if (!project.mode())
        project.setMode(modeForWritingType(current));
}

} // namespace scrivet
