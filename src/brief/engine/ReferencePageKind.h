/*
 * Gives the page kinds as an enum, pairs each with a text name, and declares two tests that place
 * a kind at the front or the back of a document.
 */
#pragma once

#include "core/RawEnum.h"

namespace scrivet {

// What a page of a reference document is, judged from its text alone.
enum class ReferencePageKind {
    body,
    blank,
    frontMatter,
    contents,
    acknowledgments,
    preface,
    foreword,
    notes,
    bibliography,
    index,
    glossary,
};

template <>
struct RawEnum<ReferencePageKind> {
    // A kind added to the enum needs its own row here too, because the table is filled by hand.
    static constexpr RawCase<ReferencePageKind> cases[] = {
        {ReferencePageKind::body, "body"},
        {ReferencePageKind::blank, "blank"},
        {ReferencePageKind::frontMatter, "frontMatter"},
        {ReferencePageKind::contents, "contents"},
        {ReferencePageKind::acknowledgments, "acknowledgments"},
        {ReferencePageKind::preface, "preface"},
        {ReferencePageKind::foreword, "foreword"},
        {ReferencePageKind::notes, "notes"},
        {ReferencePageKind::bibliography, "bibliography"},
        {ReferencePageKind::index, "index"},
        {ReferencePageKind::glossary, "glossary"},
    };
};

bool isFrontKind(ReferencePageKind kind);
bool isBackKind(ReferencePageKind kind);

} // namespace scrivet
