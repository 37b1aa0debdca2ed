#pragma once

#include "model/project/TagColor.h"

#include <QColor>

namespace scrivet {

// The palette colour that shows a tag's colour.
QColor swatch(TagColor color);

} // namespace scrivet
