#pragma once

#include "core/RawEnum.h"

namespace scrivet {

// How deep the library search looks: the title and seed text, or also the
// live drafts, working notes and interview turns.
enum class LibrarySearchScope {
    titles,
    fullText,
};

template <>
struct RawEnum<LibrarySearchScope> {
    static constexpr RawCase<LibrarySearchScope> cases[] = {
        {LibrarySearchScope::titles, "titles"},
        {LibrarySearchScope::fullText, "fullText"},
    };
};

} // namespace scrivet
