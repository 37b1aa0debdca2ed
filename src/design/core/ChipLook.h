/*
 * Describes a feedback chip as plain values, with the measurements shared by all chips held as
 * static constants.
 */
#pragma once

#include "design/core/Symbol.h"

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QString>
#include <optional>

namespace scrivet {

// How one feedback-card chip looks in one state, and its help text.
struct ChipLook {
    // The factory functions fill these fields by position, so their order must match those
    // initializers.
    Symbol symbol = Symbol::none;
    QString text;
    QFont::Weight weight = QFont::Normal;
    QColor textColor;
    QColor border;
    // Empty means the chip has no background.
    std::optional<QColor> fill;
    QString help;

    static inline const QMarginsF padding{9, 4, 9, 4};
    static constexpr double radius = 3;
    static constexpr double borderWidth = 0.5;
    static constexpr double iconGap = 4;
    static constexpr double symbolSize = 9;

    static ChipLook discussion(bool queued);
    static ChipLook pin(bool pinned);
    static ChipLook dismiss();

    friend bool operator==(const ChipLook &, const ChipLook &) = default;
};

} // namespace scrivet
