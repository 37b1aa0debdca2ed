/*
 * Turns a project's phase and status into the wording and text colour of its stage pill. The
 * status decides first, and the phase's name is used where the status leaves the stage open. The
 * capitals are derived from the same label, so the two forms can't drift apart, while the colour
 * ignores the phase.
 */
#include "design/core/PhasePillLook.h"

#include "design/core/Palette.h"

namespace scrivet::PhasePillLook {

namespace {

QString phaseName(Phase phase)
{
    switch (phase) {
    case Phase::discovery: return QStringLiteral("Discovery");
    case Phase::assembly: return QStringLiteral("Assembly");
    case Phase::composition: return QStringLiteral("Composition");
    }
    // Reached only by a value that no case names; without a default, compilers can warn when a new
    // enumerator is not handled.
    return {};
}

} // namespace

QString label(Phase phase, ProjectStatus status)
{
    switch (status) {
    case ProjectStatus::exploring: return phaseName(phase);
    // A project drafting in the assembly phase still reads "Assembly".
    case ProjectStatus::drafting: return phase == Phase::composition ? QStringLiteral("Drafting") : phaseName(phase);
    case ProjectStatus::revising: return QStringLiteral("Critique");
    case ProjectStatus::final: return QStringLiteral("Final");
    }
    return {};
}

QString text(Phase phase, ProjectStatus status)
{
    // QString::toUpper applies Unicode's full case mapping, not the locale's.
    return label(phase, status).toUpper();
}

QColor color(ProjectStatus status)
{
    switch (status) {
    case ProjectStatus::exploring: return Palette::accent();
    case ProjectStatus::drafting: return Palette::ochre();
    case ProjectStatus::revising: return Palette::blue();
    case ProjectStatus::final: return Palette::accentDeep();
    }
    return Palette::accent();
}

} // namespace scrivet::PhasePillLook
