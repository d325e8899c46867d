/*
 * Passes each random draw straight to the engine through leaf slots; no generator state is kept
 * here.
 */
#include "managed/OrvexEngine/Random.h"

#include "Platform/Zembla/BindingSlot.h"

namespace OrvexEngine
{
// Draws neither raise nor log: their slots record no frame.
float Random::get_value()
{
    static constinit zembla::LeafBindingSlot<Random_get_value::Function> s_Binding{
        "OrvexEngine.Random::get_value()"};
    return s_Binding();
}

float Random::Range(float min, float max)
{
    static constinit zembla::LeafBindingSlot<Random_Range::Function> s_Binding{
        "OrvexEngine.Random::Range(System.Single,System.Single)"};
    // The bounds go through as given, with no check or swap here, so a min above max reaches the
    // engine unchanged.
    return s_Binding(min, max);
}

int32_t Random::RandomRangeInt(int32_t min, int32_t max)
{
    static constinit zembla::LeafBindingSlot<Random_RandomRangeInt::Function> s_Binding{
        "OrvexEngine.Random::RandomRangeInt(System.Int32,System.Int32)"};
    return s_Binding(min, max);
}
} // namespace OrvexEngine
