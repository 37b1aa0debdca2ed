#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace scrivet::detail {

// One element of a name found in a reply: its opening tag ("<" to the first
// ">") and the text up to its closing tag, untouched.
struct MaterialFitTag {
    QString openTag;
    QString inner;
    friend bool operator==(const MaterialFitTag &, const MaterialFitTag &) = default;
};

// The elements of `name` in text order. They do not nest: an element ends at
// the first closing tag of its name. "<name" must be followed by ">" or white
// space; an opening tag or closing tag left unfinished ends the scan.
std::vector<MaterialFitTag> materialFitTags(QStringView name, QStringView text);

// The value of `name="…"` in an opening tag: the text after the first
// occurrence up to the next double quote; none when missing, unclosed or
// empty.
std::optional<QString> materialFitAttribute(QStringView openTag, QStringView name);

} // namespace scrivet::detail
