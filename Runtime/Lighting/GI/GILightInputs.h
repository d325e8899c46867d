#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/GIKit/GILightCommands.h"
#include "Platform/GIKit/GIUpdateManager.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Hashing/Hash128.h"

class Light;
class MeshRenderer;
class Object;
class SharedLightData;

// The engine's lights as the GI kit sees them: which lights take part in
// realtime GI, the state hash that is each light's GUID in the kit, and the
// kit light command made of one light. Main thread.

// The lightmapping mode of lights lit by realtime GI.
constexpr uint32_t kGIRealtimeLightMode = 4;

// Appends each listed light that is not from a file, is enabled, sits on an
// object active in the hierarchy and whose GI mode (2 for area lights, else
// its lightmapping mode) lies within the mask; returns how many it appended.
size_t CollectGILights(dynamic_array<Light*>& lights, uint32_t modeMask);

// Everything about the light that matters to GI: its type, its pose (only
// the rotation for a directional light), range, spot angle, colour,
// intensity, bounce intensity and shadow type.
Hash128 ComputeGILightHash(const Light& light);

// One link of a GI hash chain: the hash so far seeds the hash of the bytes.
void HashGIItem(Hash128& hash, const void* bytes, size_t length);
// The float as the pose hash quantises it: x 1000 + 0.5, truncated toward
// zero and saturated to the int32 range; NaN gives 0.
int32_t QuantizeGIHashFloat(float value);
// The quantised 16 floats of the matrix (column by column) hashed from zero
// seeds.
Hash128 ComputeGIMatrixHash(const float matrix[16]);

// The light's colour x intensity x bounce intensity, each of r, g, b
// linearised, the fourth unconverted.
void ComputeGILightLinearColour(float colour[4], float intensity, float bounceIntensity, float out[4]);

// The kit's light records of one light; false for light types the kit has
// no light for (area lights) and for a bounce intensity of exactly 0.
bool FillGIPointLight(const Light& light, const gikit::Enlighten::LightFalloffTable* falloff,
                      gikit::Enlighten::PointLight& out);
bool FillGISpotlight(const Light& light, const gikit::Enlighten::LightFalloffTable* falloff,
                     gikit::Enlighten::Spotlight& out);
bool FillGIDirectionalLight(const Light& light, gikit::Enlighten::DirectionalLight& out);

// Sends the light under the GUID: queued into the worker's command queue
// when it takes buffered commands, else run at once. False when nothing was
// sent (no update manager, a bounce intensity of 0, no kit light kind).
bool SendGILightToKit(const Hash128& guid, const Light& light,
                      gikit::Enlighten::MultithreadCpuUpdateManager* updateManager,
                      const gikit::Enlighten::LightFalloffTable* falloff);

// Entries 0 and 1 are 0, entries 2..14 the engine's attenuation of the
// squared normalised distances the kit samples, entry 15 keeps its default.
void InitLightFalloffTable(gikit::Enlighten::LightFalloffTable& table);
// The engine's light attenuation of a squared normalised distance.
float ComputeGILightAttenuation(float squaredDistance);

// Objects already in memory of exactly the class; no loading.
Light* FindGILightByID(int32_t instanceID);
MeshRenderer* FindGIMeshRendererByID(int32_t instanceID);
// No terrain objects exist: always null.
Object* FindGITerrainByID(int32_t instanceID);
