#pragma once

#include <QFont>
#include <QString>

namespace scrivet {

// The design of the system font that stands in when a style's family cannot
// be rendered.
enum class FontDesign {
    standard,
    serif,
};

// A family, a size in points (1 pt = 1 px), a weight and the system design
// that stands in for the family.
struct TextStyle {
    QString family;
    double size = 13;
    QFont::Weight weight = QFont::Normal;
    FontDesign fallback = FontDesign::standard;
    // Added letter spacing in points; 0 for most styles.
    double tracking = 0;

    // The family at the size and weight when it can be rendered, else the
    // system font of the same size and weight in the fallback design. A
    // semibold weight without a face of its own is made bold (synthesised),
    // as the manuscript's semibold is.
    QFont font() const;

    friend bool operator==(const TextStyle &, const TextStyle &) = default;
};

// Whether text can be set in exactly this family (the realised family's name
// equals it, case and spaces included). Asked afresh at every call.
bool isFontFamilyAvailable(const QString &family);

// The font of manuscript text at a size: "Pontano Sans" when it can be
// rendered, else the system serif design, else the system font. Never fails.
QFont manuscriptNSFont(double size);

// Sets a size in points (1 pt = 1 px), fractional sizes included.
void setFontSize(QFont &font, double size);

// Whether the family has a face of at least this weight (not synthesised).
bool hasFaceOfWeight(const QString &family, QFont::Weight weight);

// The system font in a design, at a size and weight.
QFont systemFont(FontDesign design, double size, QFont::Weight weight = QFont::Normal);

} // namespace scrivet
