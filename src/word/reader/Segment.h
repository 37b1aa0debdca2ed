#pragma once

#include <QString>

namespace scrivet {

// One stretch of a parsed paragraph: running text with its effective
// emphasis, a reference to a note (by note key), or a placeholder standing
// for content that was not imported.
struct Segment {
    enum class Kind { text, noteReference, placeholder };
    Kind kind = Kind::text;
    // The text, the note key or the placeholder text.
    QString value;
    bool bold = false;
    bool italic = false;

    static Segment text(QString value, bool bold, bool italic) { return {Kind::text, std::move(value), bold, italic}; }
    static Segment noteReference(QString key) { return {Kind::noteReference, std::move(key)}; }
    static Segment placeholder(QString value) { return {Kind::placeholder, std::move(value)}; }
    bool operator==(const Segment &) const = default;
};

} // namespace scrivet
