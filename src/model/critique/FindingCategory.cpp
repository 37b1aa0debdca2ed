/*
 * Maps a stored raw string to a finding category, and a category to its upper-case label.
 */
#include "model/critique/FindingCategory.h"

namespace scrivet {

FindingCategory findingCategoryOrStructural(QStringView raw)
{
    return enumFromRaw<FindingCategory>(raw).value_or(FindingCategory::structural);
}

QString findingCategoryQueueLabel(FindingCategory category)
{
    return rawValue(category).toUpper();
}

} // namespace scrivet
