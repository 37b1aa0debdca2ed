/*
 * Splits page kinds into front matter and back matter with two switches; body and blank fall to
 * the default in both, so they count as neither, and no kind counts as both.
 */
#include "brief/engine/ReferencePageKind.h"

namespace scrivet {

bool isFrontKind(ReferencePageKind kind)
{
    switch (kind) {
    case ReferencePageKind::frontMatter:
    case ReferencePageKind::contents:
    case ReferencePageKind::acknowledgments:
    case ReferencePageKind::preface:
    case ReferencePageKind::foreword: return true;
    default: return false;
    }
}

bool isBackKind(ReferencePageKind kind)
{
    switch (kind) {
    case ReferencePageKind::notes:
    case ReferencePageKind::bibliography:
    case ReferencePageKind::index:
    case ReferencePageKind::glossary: return true;
    default: return false;
    }
}

} // namespace scrivet
