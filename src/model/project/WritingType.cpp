/*
 * Gives writing types their English display names, picks out the student kinds and turns raw
 * strings into types. Display names are separate from raw strings: `studentApplication` shows as
 * "Application".
 */
#include "model/project/WritingType.h"

namespace scrivet {

QString displayName(WritingType type)
{
    // There is no default label, so a compiler that checks enum switches can report a case added
    // without a name.
    switch (type) {
    case WritingType::studentApplication: return QStringLiteral("Application");
    case WritingType::studentSchoolAssignment: return QStringLiteral("School Assignment");
    case WritingType::coverLetter: return QStringLiteral("Cover Letter");
    case WritingType::note: return QStringLiteral("Note");
    case WritingType::letter: return QStringLiteral("Letter");
    case WritingType::proposal: return QStringLiteral("Proposal");
    case WritingType::statusUpdate: return QStringLiteral("Status Update");
    case WritingType::analyticalReport: return QStringLiteral("Analytical Report");
    case WritingType::academicPaper: return QStringLiteral("Academic Paper");
    case WritingType::speech: return QStringLiteral("Speech");
    case WritingType::personalEssay: return QStringLiteral("Personal Essay");
    case WritingType::memoir: return QStringLiteral("Memoir");
    case WritingType::journal: return QStringLiteral("Journal");
    case WritingType::shortStory: return QStringLiteral("Short Story");
    case WritingType::poem: return QStringLiteral("Poem");
    case WritingType::marketingCopy: return QStringLiteral("Marketing Copy");
    case WritingType::pressRelease: return QStringLiteral("Press Release");
    }
    // Reached only by a value outside the named cases, which gives an empty name.
    return {};
}

bool isStudentKind(WritingType type)
{
    return type == WritingType::studentApplication || type == WritingType::studentSchoolAssignment;
}

WritingType writingTypeOrStudentApplication(QStringView raw)
{
    // A raw string such as "haiku" names no case and becomes `studentApplication`, so
    // isStudentKind then holds for it.
    return enumFromRaw<WritingType>(raw).value_or(WritingType::studentApplication);
}

} // namespace scrivet
