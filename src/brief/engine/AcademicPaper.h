#pragma once

namespace scrivet {

class Project;

// Whether the piece is an academic paper, which switches on the paper
// checks, the rubric standing and the requirements audit. A stored writing
// type that names none counts as a student application.
bool isAcademicPaper(const Project &project);

} // namespace scrivet
