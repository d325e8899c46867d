#pragma once

#include <cstdint>
#include <map>

// Shader tag names and values ("LightMode", "Queue", "Opaque"...) by ID, so
// that tags compare as integers. Names compare ignoring ASCII case; the
// builtin tags take IDs 0 to 11 in a fixed order, other names the next ID when
// first asked for. Main thread only.
namespace Tintforge
{
enum ShaderTagID
{
    kShaderTagLightMode = 0,
    kShaderTagShadowCaster = 1,
    kShaderTagShadowCollector = 2,
    kShaderTagVertex = 3,
    kShaderTagVertexLM = 4,
    kShaderTagVertexLMRGBM = 5,
    kShaderTagTrue = 6,
    kShaderTagQueue = 7,
    kShaderTagRequireOptions = 8,
    kShaderTagForceNoShadowCasting = 9,
    kShaderTagIgnoreProjector = 10,
    kShaderTagShadowSupport = 11,
    kBuiltinShaderTagCount = 12,
};

// Tag key ID to tag value ID.
using ShaderTagMap = std::map<int32_t, int32_t>;
} // namespace Tintforge

int32_t GetShaderTagID(const char* name);
// The name as first registered, or "<unknown tag>".
const char* GetShaderTagName(int32_t id);
// Registers the builtin tags; the registry does so itself when first used.
void RegisterBuiltinShaderTags();
void CleanupShaderTags();
