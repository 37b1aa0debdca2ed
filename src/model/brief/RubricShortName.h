#pragma once

#include <QString>

// The short label of a rubric criterion, made of the criterion's own words
// ("1. Critical analysis and evaluation of sources" gives "Critical analysis").
namespace scrivet::rubric {

QString deriveShortName(const QString &name);

// Whether a word is a numbering label to drop ("12", "3.", "4)", "II.", "C12:").
bool isNumberingToken(QStringView word);

} // namespace scrivet::rubric
