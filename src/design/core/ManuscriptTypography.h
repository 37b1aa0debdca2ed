#pragma once

#include "design/core/ManuscriptDisplay.h"

#include <QColor>
#include <QFont>
#include <QMutex>
#include <functional>
#include <optional>
#include <vector>

namespace scrivet {

// How manuscript text is set: block sizes from a base size, fonts per run,
// note labels small, raised and coloured. Fonts come from one process-wide
// cache that the editor's styler shares, so a key stands for the same font
// wherever it was built.
namespace ManuscriptTypography {

struct Key {
    double size = 0;
    bool bold = false;
    bool italic = false;
    bool mono = false;

    friend bool operator==(const Key &a, const Key &b)
    {
        // Compared as numbers, so 0 and -0 are one size.
        return a.size == b.size && a.bold == b.bold && a.italic == b.italic && a.mono == b.mono;
    }
};

size_t qHash(const Key &key, size_t seed = 0);

// The cached font for a key, else the one `build` makes (built outside the
// lock; the later of two concurrent stores wins).
QFont cachedFont(const Key &key, const std::function<QFont()> &build);
// The lock that guards the cache; the editor's styler takes its fonts under it.
QMutex &cacheLock();

// The font at weight 600 of its family, else its bold form. Never fails.
QFont semiboldVariant(const QFont &font);

// The size of a block of a kind from the base size: headings 1.45, 1.25 and
// 1.1 times, note definitions 0.82, tables 0.84 (to the nearest point), the
// rest the base size itself.
double blockSize(ManuscriptMarkup::BlockKind kind, double baseSize);
// Note labels: 0.66 of the block size to the nearest point, raised 0.36 of it.
double noteSize(double blockSize);
double noteRaise(double blockSize);

// The key of a run of a style in a block, and its font.
Key keyFor(ManuscriptMarkup::BlockKind kind, double blockSize, ManuscriptMarkup::InlineStyle style);
QFont fontFor(const Key &key);

// One stretch of a display's text with one font.
struct Piece {
    TextRange range;
    Key key;
    QFont font;
    // Points above the baseline (note labels).
    double baselineOffset = 0;
    std::optional<QColor> foreground;
    std::optional<QColor> background;
};

// The display's text cut into pieces of equal style and highlight; the
// highlight ranges are clipped to the text.
std::vector<Piece> attributedText(const ManuscriptDisplay &display, const std::vector<TextRange> &highlights,
                                  const QColor &highlightColor, double baseSize);

} // namespace ManuscriptTypography

} // namespace scrivet
