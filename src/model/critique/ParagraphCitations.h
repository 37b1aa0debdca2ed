#pragma once

#include <QString>

namespace scrivet {

// The critique model reads the draft with its paragraphs numbered from 0
// ("[¶0]"), and every number it writes follows that count; the writer reads
// paragraphs numbered from 1 everywhere (labels, margin, export), and so does
// the composition mentor. Rewrites each paragraph citation in the model's
// prose ("¶7", "¶ 7", "¶4–¶9", "¶4-9") to the writer's number; the rest of
// the text is left as it is.
QString writerParagraphCitations(const QString &modelText);

// The other way: rewrites each paragraph citation in text the writer or the
// composition mentor wrote to the critique model's number, one lower. A
// citation of ¶0, which names no paragraph of the writer's, stays as written.
QString modelParagraphCitations(const QString &writerText);

} // namespace scrivet
