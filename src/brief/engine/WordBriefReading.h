#pragma once

#include "brief/engine/BriefWordDocument.h"
#include "brief/engine/WordReadError.h"

#include <QByteArray>

namespace scrivet {

// Reads the bytes of a .docx file for the brief import; the application
// gives the import one backed by its Word reader. Called off the main
// thread. Throws WordReadError.
class WordBriefReading {
public:
    virtual ~WordBriefReading() = default;
    virtual BriefWordDocument read(const QByteArray &bytes, const QString &filename) const = 0;
};

} // namespace scrivet
