/*
 * Derives a display label from a dimension's raw string, so tension becomes Tension.
 */
#include "model/discovery/CoverageDimension.h"

namespace scrivet {

QString coverageDimensionLabel(CoverageDimension dimension)
{
    QString label = rawValue(dimension);
    label[0] = label.at(0).toUpper();
    return label;
}

} // namespace scrivet
