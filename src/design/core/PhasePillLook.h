#pragma once

#include "model/project/Phase.h"
#include "model/project/ProjectStatus.h"

#include <QColor>
#include <QMarginsF>
#include <QString>

namespace scrivet::PhasePillLook {

// The stage's name as written ("Discovery", "Drafting", "Critique", …):
// revising and final override the phase; drafting names the phase until the
// piece is in composition.
QString label(Phase phase, ProjectStatus status);
// The label in capitals, by the language-independent case mapping.
QString text(Phase phase, ProjectStatus status);
// The colour of the text; the fill is this colour at `fillOpacity`.
QColor color(ProjectStatus status);

inline constexpr double fillOpacity = 0.13;
inline const QMarginsF padding{8, 2, 8, 2};

} // namespace scrivet::PhasePillLook
