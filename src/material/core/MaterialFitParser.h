#pragma once

#include "material/core/MaterialFitServicing.h"

#include <QStringView>

namespace scrivet {

// Reads the scoring reply's tags leniently: whatever cannot be read is left
// out, and nothing fails.
namespace MaterialFitParser {

// One result per note, in the notes' order: the first <note id="Nk"> element
// gives note k its fits; a note without one gets none.
std::vector<NoteFitResult> parse(QStringView reply, const std::vector<MaterialFitServicing::PromptInput> &prompts,
                                 const std::vector<MaterialFitServicing::NoteInput> &notes);

// The <fit prompt="Pk" score="…"> elements of one note's inner text; unusable
// ones are skipped, scores clamped to 0…1, the first fit of a prompt kept.
std::vector<PromptFit> parseFits(QStringView inner, const std::vector<MaterialFitServicing::PromptInput> &prompts);

// "&lt;", "&gt;", "&quot;", "&#39;", "&apos;" and "&amp;" undone, every
// level of escaping at once (text::decodedEntities).
QString decodeEntities(QString text);

} // namespace MaterialFitParser

} // namespace scrivet
