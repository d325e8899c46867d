#pragma once

// One step of a fuzz target's work on script code: a managed exception ends
// the step, as the script boundary ends the callback that met it (logged
// there, not a failure of the process). Anything else goes on to the fuzzer.

#include "Platform/Zembla/ManagedThrow.h"

template <class Step> void GuardedStep(Step step)
{
    try
    {
        step();
    }
    catch (const zembla::ManagedThrow&)
    {
    }
}
