#pragma once

// The scene's light-probe set as the render loops test it: whether it has
// probes and whether their coefficients are loaded. Least form: the lighting
// side's probe manager sets these; until it exists the scene has no probes
// (tests set them directly). Main thread only.
struct LightProbeSetState
{
    bool hasProbes = false;
    bool hasCoefficients = false;

    // Light-probe usage 1 counts when both tests pass, usage 2 when the
    // first does.
    bool AllowsUsage1() const { return hasProbes && hasCoefficients; }
    bool AllowsUsage2() const { return hasProbes; }
};

inline LightProbeSetState& GetLightProbeSetState()
{
    static LightProbeSetState s_State;
    return s_State;
}
