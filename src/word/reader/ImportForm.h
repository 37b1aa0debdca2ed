#pragma once

namespace scrivet {

// The draft text a Word import writes. `current` escapes the document's
// literal "\", "*" and "[^" and keeps its line breaks. Imports before that
// wrote `beforeLiteralEscapes`: the characters as they stand and a line
// break as a space. Drafts those imports stored still hold it, so the
// write-back reads an original that way too to know an untouched paragraph.
enum class ImportForm { current, beforeLiteralEscapes };

} // namespace scrivet
