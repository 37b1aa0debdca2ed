#pragma once

#include "core/RawEnum.h"

#include <QHash>
#include <QUuid>
#include <optional>

namespace scrivet {

// The five tabs of the composition margin, in their order.
enum class CompositionMarginTab { discussion, critique, discovery, rubric, material };

template <>
struct RawEnum<CompositionMarginTab> {
    static constexpr RawCase<CompositionMarginTab> cases[] = {
        {CompositionMarginTab::discussion, "discussion"}, {CompositionMarginTab::critique, "critique"},
        {CompositionMarginTab::discovery, "discovery"},   {CompositionMarginTab::rubric, "rubric"},
        {CompositionMarginTab::material, "material"},
    };
};

// The margin tab the writer last chose for each piece, for as long as the
// program runs; never saved. The room's registration keeps one and hands it
// to every view model it builds. Main thread only.
class RememberedMarginTabs {
public:
    std::optional<CompositionMarginTab> tab(const QUuid &projectID) const
    {
        const auto found = m_tabs.constFind(projectID);
        return found == m_tabs.cend() ? std::nullopt : std::optional(*found);
    }
    void remember(const QUuid &projectID, CompositionMarginTab tab) { m_tabs.insert(projectID, tab); }

private:
    QHash<QUuid, CompositionMarginTab> m_tabs;
};

} // namespace scrivet
