#pragma once

#include <QString>

namespace scrivet {

// One badge under a note in the material map; its kind picks its colour.
struct NoteBadge {
    enum class Kind { surprise, bestFit, splitDecision };
    Kind kind = Kind::surprise;
    // As written; the row shows it upper-cased.
    QString text;

    friend bool operator==(const NoteBadge &, const NoteBadge &) = default;
};

} // namespace scrivet
