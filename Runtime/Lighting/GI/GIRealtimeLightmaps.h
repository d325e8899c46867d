#pragma once

#include "Runtime/Foundation/Hashing/Hash128.h"

class GISystemSync;
class LightmapSettings;
class Texture2D;

// Texture `index` (0 to 2) of the atlas set of the live system whose data is
// loaded under `radiosityHash`; null when the system is not live, has no set
// or the texture does not exist. Main thread.
Texture2D* GetSystemOutputTexture(const GISystemSync& sync, const Hash128& radiosityHash, int index);

// Hands the lightmap settings three GPU texture IDs per atlas of their GI
// scene mapping, taken from the atlas's first system; the black texture
// stands in for a missing one, and a missing texture 0 logs "GI output for
// inputsystem: %s (%s) is missing." (input-system, then radiosity-system
// hash). Main thread.
void BindRealtimeLightmaps(LightmapSettings& settings, const GISystemSync& sync);
