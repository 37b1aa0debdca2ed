#pragma once

#include "core/RawEnum.h"

#include <QString>
#include <QStringView>

namespace scrivet {

// The kind of writing a piece is. Its identity in lists and pickers is its raw
// string. The first two cases are the student kinds.
enum class WritingType {
    studentApplication,
    studentSchoolAssignment,
    coverLetter,
    note,
    letter,
    proposal,
    statusUpdate,
    analyticalReport,
    academicPaper,
    speech,
    personalEssay,
    memoir,
    journal,
    shortStory,
    poem,
    marketingCopy,
    pressRelease,
};

template <>
struct RawEnum<WritingType> {
    static constexpr RawCase<WritingType> cases[] = {
        {WritingType::studentApplication, "studentApplication"},
        {WritingType::studentSchoolAssignment, "studentSchoolAssignment"},
        {WritingType::coverLetter, "coverLetter"},
        {WritingType::note, "note"},
        {WritingType::letter, "letter"},
        {WritingType::proposal, "proposal"},
        {WritingType::statusUpdate, "statusUpdate"},
        {WritingType::analyticalReport, "analyticalReport"},
        {WritingType::academicPaper, "academicPaper"},
        {WritingType::speech, "speech"},
        {WritingType::personalEssay, "personalEssay"},
        {WritingType::memoir, "memoir"},
        {WritingType::journal, "journal"},
        {WritingType::shortStory, "shortStory"},
        {WritingType::poem, "poem"},
        {WritingType::marketingCopy, "marketingCopy"},
        {WritingType::pressRelease, "pressRelease"},
    };
};

// "Application", "School Assignment", "Cover Letter", ...
QString displayName(WritingType type);

// Student work: an application or a school assignment.
bool isStudentKind(WritingType type);

// A stored writing type that names no case counts as `studentApplication`.
WritingType writingTypeOrStudentApplication(QStringView raw);

} // namespace scrivet
