#pragma once

#include "brief/engine/WordBriefReading.h"

namespace scrivet {

struct ImportedDocument;

// The brief import's Word reading backed by the application's Word reader:
// a refused package becomes WordReadError::reader with the reader's sentence.
class DocxBriefReading final : public WordBriefReading {
public:
    // Throws WordReadError.
    BriefWordDocument read(const QByteArray &bytes, const QString &filename) const override;
    // The Word reader's document as the brief import reads it.
    static BriefWordDocument briefDocument(const ImportedDocument &document);
};

} // namespace scrivet
