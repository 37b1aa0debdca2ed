/*
 * Sorts a piece into the layer whose prompts the hidden calls use, and supplies those prompts from
 * the program's resources. Each of the two prompt functions holds its own family of texts, loaded
 * whole on its first call and kept until the program ends, so the returned references stay valid.
 */
#include "discovery/DiscoveryLayer.h"

#include "discovery/ResourceText_p.h"

#include <array>

namespace scrivet {

namespace {

QString fileStem(DiscoveryLayer layer)
{
    switch (layer) {
    case DiscoveryLayer::narrative: return QStringLiteral("narrative");
    case DiscoveryLayer::analytical: return QStringLiteral("analytical");
    case DiscoveryLayer::coverLetter: return QStringLiteral("cover-letter");
    case DiscoveryLayer::letter: return QStringLiteral("letter");
    case DiscoveryLayer::note: break;
    }
    return QStringLiteral("note");
}

// The five texts of one family, read once, in the layers' order.
struct PromptFamily {
    explicit PromptFamily(const QString &prefix)
    {
        // The layer's numeric value is the index into the array, so a new layer needs an entry in
        // this list, a name in fileStem and a larger array. For the prefix "discovery-quality" and
        // the cover letter the path is ":/prompts/discovery-quality-cover-letter.txt".
        for (DiscoveryLayer layer : {DiscoveryLayer::narrative, DiscoveryLayer::analytical, DiscoveryLayer::coverLetter,
                                     DiscoveryLayer::letter, DiscoveryLayer::note})
            texts[static_cast<size_t>(layer)] =
                detail::resourceText(QStringLiteral(":/prompts/%1-%2.txt").arg(prefix, fileStem(layer)));
    }
    std::array<QString, 5> texts;
};

} // namespace

std::optional<DiscoveryLayer> discoveryLayerFor(Mode mode, WritingType type)
{
    switch (mode) {
    case Mode::narrative: return DiscoveryLayer::narrative;
    case Mode::analytical: return DiscoveryLayer::analytical;
    case Mode::transactional:
        if (type == WritingType::coverLetter)
            return DiscoveryLayer::coverLetter;
        if (type == WritingType::letter)
            return DiscoveryLayer::letter;
        return DiscoveryLayer::note;
    case Mode::artistic:
    case Mode::reflective:
    case Mode::ambiguous: break;
    }
    // Callers must handle the empty result before asking for a prompt, as the prompt functions
    // take a definite layer.
    return std::nullopt;
}

const QString &perTurnQualityPromptText(DiscoveryLayer layer)
{
    static const PromptFamily family(QStringLiteral("discovery-quality"));
    return family.texts[static_cast<size_t>(layer)];
}

const QString &harvestPromptText(DiscoveryLayer layer)
{
    static const PromptFamily family(QStringLiteral("discovery-harvest"));
    return family.texts[static_cast<size_t>(layer)];
}

} // namespace scrivet
