/*
 * Keeps one process-wide flag, seeded from the environment on first access and changed afterwards
 * through the setter.
 */
#include "design/core/Motion.h"

#include <QtGlobal>

namespace scrivet {

namespace {

bool &reduceMotionFlag()
{
    // Only the variable's presence counts, so a value of 0 turns the flag on too.
    static bool on = qEnvironmentVariableIsSet("SCRIVET_TEST_HOST");
    return on;
}

} // namespace

bool reduceMotion()
{
    return reduceMotionFlag();
}

void setReduceMotion(bool on)
{
    reduceMotionFlag() = on;
}

} // namespace scrivet
