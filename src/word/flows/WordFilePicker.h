#pragma once

#include "word/flows/FileChooser.h"
#include "word/flows/PickedWordFile.h"

#include <optional>

namespace scrivet {

// Asks the writer for one .docx file and reads it. Nothing when the writer
// cancels. `prompt` is the confirm button's text ("Open" or "Update"). Throws
// DocxReader::ReadError: `tooLarge` for a file over DocxReader::maxFileSize
// (checked before its bytes are read when its size can be queried),
// `unreadable` when its bytes cannot be read, and whatever DocxReader::read
// throws, unchanged.
std::optional<PickedWordFile> pickWordFile(FileChooser &chooser, const QString &prompt);

} // namespace scrivet
