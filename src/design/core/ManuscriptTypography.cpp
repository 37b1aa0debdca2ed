#include "design/core/ManuscriptTypography.h"

#include "design/core/Palette.h"
#include "design/core/TextStyle.h"
#include "design/core/WorkerFont.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QMutexLocker>
#include <QThread>
#include <cmath>

namespace scrivet::ManuscriptTypography {

using ManuscriptMarkup::BlockKind;
using ManuscriptMarkup::InlineStyle;

namespace {

QHash<Key, QFont> &fontCache()
{
    static QHash<Key, QFont> cache;
    return cache;
}

double nearest(double value)
{
    return std::round(value);
}

} // namespace

size_t qHash(const Key &key, size_t seed)
{
    // +0.0 folds -0 into 0 before hashing.
    return ::qHashMulti(seed, key.size + 0.0, key.bold, key.italic, key.mono);
}

QMutex &cacheLock()
{
    static QMutex lock;
    return lock;
}

QFont cachedFont(const Key &key, const std::function<QFont()> &build)
{
    // The cached fonts are those the main thread paints with; a worker (a
    // long text styled off the main thread) lays out with a copy of its own.
    const QCoreApplication *application = QCoreApplication::instance();
    const bool worker = application && QThread::currentThread() != application->thread();
    {
        QMutexLocker locker(&cacheLock());
        const auto found = fontCache().constFind(key);
        if (found != fontCache().constEnd())
            return worker ? workerFont(*found) : *found;
    }
    const QFont built = build();
    QMutexLocker locker(&cacheLock());
    fontCache().insert(key, built);
    return worker ? workerFont(built) : built;
}

QFont semiboldVariant(const QFont &font)
{
    // Qt 6.4 has no call that sets a variation axis, and it registers only
    // the default instance of a variable file, so weight 600 is used only
    // when the family has a real face that heavy; otherwise the bold
    // conversion, which Qt synthesises from the regular face.
    QFont semibold = font;
    semibold.setWeight(QFont::DemiBold);
    if (hasFaceOfWeight(QFontInfo(font).family(), QFont::DemiBold))
        return semibold;
    QFont bold = font;
    bold.setBold(true);
    return bold;
}

double blockSize(BlockKind kind, double baseSize)
{
    switch (kind.kind) {
    case BlockKind::heading:
        if (kind.level <= 1)
            return nearest(baseSize * 1.45);
        if (kind.level == 2)
            return nearest(baseSize * 1.25);
        return nearest(baseSize * 1.1);
    case BlockKind::noteDefinition: return nearest(baseSize * 0.82);
    case BlockKind::table: return nearest(baseSize * 0.84);
    case BlockKind::paragraph:
    case BlockKind::blockQuote: return baseSize;
    }
    return baseSize;
}

double noteSize(double size)
{
    return nearest(size * 0.66);
}

double noteRaise(double size)
{
    return size * 0.36;
}

Key keyFor(BlockKind kind, double size, InlineStyle style)
{
    if (style.isNote())
        return {noteSize(size), true, false, false};
    return {size, kind.isHeading() || style.contains(InlineStyle::bold), style.contains(InlineStyle::italic),
            kind.kind == BlockKind::table};
}

QFont fontFor(const Key &key)
{
    return cachedFont(key, [key] {
        QFont font;
        if (key.mono) {
            // The desktop's fixed-width family, asked for as fixed pitch so
            // that matching never settles on a proportional face.
            font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            font.setStyleHint(QFont::TypeWriter);
            font.setFixedPitch(true);
            setFontSize(font, key.size);
            font.setWeight(key.bold ? QFont::DemiBold : QFont::Normal);
        } else {
            font = manuscriptNSFont(key.size);
            if (key.bold)
                font = semiboldVariant(font);
        }
        if (key.italic) {
            font.setStyle(QFont::StyleItalic);
            // Without an italic face, ask for an oblique: Qt slants the
            // upright glyphs.
            if (!QFontInfo(font).italic())
                font.setStyle(QFont::StyleOblique);
        }
        return font;
    });
}

std::vector<Piece> attributedText(const ManuscriptDisplay &display, const std::vector<TextRange> &highlights,
                                  const QColor &highlightColor, double baseSize)
{
    const qsizetype n = display.text.size();
    if (n < 1)
        return {};
    std::vector<bool> marked(static_cast<size_t>(n), false);
    for (const TextRange &r : highlights) {
        for (qsizetype i = std::max<qsizetype>(0, r.location); i < std::min(n, r.end()); ++i)
            marked[static_cast<size_t>(i)] = true;
    }
    const double size = blockSize(display.kind, baseSize);
    const auto styleAt = [&](qsizetype i) {
        return i < static_cast<qsizetype>(display.styles.size()) ? display.styles[static_cast<size_t>(i)]
                                                                 : InlineStyle{};
    };

    std::vector<Piece> pieces;
    qsizetype i = 0;
    while (i < n) {
        const InlineStyle style = styleAt(i);
        const bool mark = marked[static_cast<size_t>(i)];
        qsizetype end = i + 1;
        while (end < n && styleAt(end) == style && marked[static_cast<size_t>(end)] == mark)
            ++end;
        Piece piece;
        piece.range = {i, end - i};
        piece.key = keyFor(display.kind, size, style);
        piece.font = fontFor(piece.key);
        if (style.isNote()) {
            piece.baselineOffset = noteRaise(size);
            piece.foreground = Palette::ochreDeep();
        }
        if (mark)
            piece.background = highlightColor;
        pieces.push_back(std::move(piece));
        i = end;
    }
    return pieces;
}

} // namespace scrivet::ManuscriptTypography
