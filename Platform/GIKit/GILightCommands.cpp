#include "Platform/GIKit/GILightCommands.h"

namespace gikit::Enlighten
{
// The kit's default table applies no falloff.
LightFalloffTable::LightFalloffTable()
{
    for (float& value : m_Values)
        value = 1.0f;
}
} // namespace gikit::Enlighten
