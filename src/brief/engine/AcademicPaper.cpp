/*
 * Answers from the project's writing type alone, with no other condition.
 */
#include "brief/engine/AcademicPaper.h"

#include "model/project/Project.h"

namespace scrivet {

bool isAcademicPaper(const Project &project)
{
    return project.writingType() == WritingType::academicPaper;
}

} // namespace scrivet
