#pragma once

#include "core/RawEnum.h"

namespace scrivet {

// Who laid a paragraph down.
enum class ParagraphOrigin {
    aiAssembled,
    writerEdited,
    writerOriginal,
};

template <>
struct RawEnum<ParagraphOrigin> {
    static constexpr RawCase<ParagraphOrigin> cases[] = {
        {ParagraphOrigin::aiAssembled, "aiAssembled"},
        {ParagraphOrigin::writerEdited, "writerEdited"},
        {ParagraphOrigin::writerOriginal, "writerOriginal"},
    };
};

// Written or edited by the writer.
inline bool countsAsWritersOwn(ParagraphOrigin origin)
{
    return origin == ParagraphOrigin::writerOriginal || origin == ParagraphOrigin::writerEdited;
}

} // namespace scrivet
