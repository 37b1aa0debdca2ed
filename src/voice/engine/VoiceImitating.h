#pragma once

#include "model/voice/VoiceSittingContent.h"

#include <QFuture>
#include <QString>

namespace scrivet {

// Rewrites a plain sitting paragraph from the voice brief alone, for the
// blind test. Fails with LLMError.
class VoiceImitating {
public:
    virtual ~VoiceImitating() = default;
    virtual QFuture<QString> imitateParagraph(const VoiceSittingContent::ParagraphSource &source, const QString &brief,
                                              qint64 length) = 0;
};

} // namespace scrivet
