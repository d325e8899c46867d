/*
 * Resolves shader property IDs to values from the device's builtin tables or from two property
 * sheets, the first taking precedence, and falls back to a fixed default so that callers get
 * something readable in place of null. A lookup can also report where its value came from. The
 * rest of the code maintains what the lookups read: one default texture entry per dimension,
 * filled through a writer callback, and the builtin time and colour-space vectors, which are
 * recomputed from the frame clock on each call.
 */
#include "Runtime/Shaders/PropertyLookup/ShaderPropertyLookup.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"

namespace
{
const float kZeroVector[4] = {0, 0, 0, 0};
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const int32_t kNoBuffer = 0;
const uint32_t kAllOnes = 0xFFFFFFFFu;

ShaderFrameClockReader s_FrameClockReader = nullptr;

// -1 marks no property, and as its bits are all set it is ruled out before the builtin test sees
// it.
bool IsBuiltin(int32_t id)
{
    return id != -1 && IsBuiltinPropertyID(id);
}

// Clears the builtin mask bits. The result is not range-checked, so callers compare it with the
// size of their own table.
uint32_t BuiltinIndex(int32_t id)
{
    return static_cast<uint32_t>(id) & ~kBuiltinPropertyMask;
}

void SetSource(ShaderPropertySource* source, ShaderPropertySourceKind kind, uint32_t index)
{
    if (source != nullptr)
        *source = MakePropertySource(kind, index);
}

// The value offset in the first sheet that has `id` as `kind`, and which one.
const uint8_t* FindInSheets(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                            ShaderPropertyKind kind, int32_t id, ShaderPropertySource* source)
{
    const ShaderPropertySheet* sheets[2] = {first, second};
    for (uint32_t i = 0; i < 2; ++i)
    {
        if (sheets[i] == nullptr)
            continue;
        int offset = sheets[i]->FindOffset(kind, id);
        if (offset < 0)
            continue;
        // A buffer handle of 0 counts as not set, so a first sheet holding 0 does not hide a real
        // handle in the second.
        if (kind == kShaderPropBuffer && *reinterpret_cast<const int32_t*>(sheets[i]->GetValue(offset)) == 0)
            continue;
        // The loop index doubles as the source kind: 0 is kPropertySourceFirstSheet and 1 is
        // kPropertySourceSecondSheet, so those enum values must not change. Offset 28 in the
        // second sheet gives the source 0x10000001C.
        SetSource(source, ShaderPropertySourceKind(i), static_cast<uint32_t>(offset));
        // This points into the sheet's value buffer, so read it before properties are added to
        // that sheet, which may reallocate the buffer.
        return sheets[i]->GetValue(offset);
    }
    return nullptr;
}

const float* BuiltinVector(int32_t id)
{
    uint32_t index = BuiltinIndex(id);
    if (index >= kBuiltinVectorParamCount)
        return kZeroVector;
    return &GetGfxDevice().GetBuiltinParamValues().vectors[index].x;
}

// A builtin texture entry as a sheet entry, when it holds a texture that fits.
const TexEnv* QualifyingBuiltinTexture(int32_t id, int dimension)
{
    uint32_t index = BuiltinIndex(id);
    if (index >= kBuiltinTexParamCount)
        return nullptr;
    const BuiltinTextureRecord& record = GetGfxDevice().GetBuiltinParamValues().textures[index];
    if (record.textureID == 0 || (dimension != 5 && dimension != record.dimension))
        return nullptr;
    // The builtin record starts with the texture ID; its dimension is read
    // from its own place, so hand out a per-index copy in sheet form.
    static TexEnv s_Entries[kBuiltinTexParamCount];
    // The slot is refreshed on each call, so the returned pointer stays valid but its contents
    // follow the last call for the same index.
    TexEnv& entry = s_Entries[index];
    entry.textureID = record.textureID;
    entry.dimension = record.dimension;
    entry.requiredDimension = record.dimension;
    return &entry;
}

TexEnv s_DefaultTexEnvs[6];
int32_t s_MaximumShaderLOD = 0;
bool s_ShaderGlobalsInitialized = false;

// The builtin textures hand over the default texture of each dimension (an
// entry of that dimension that accepts any), or null to empty the entries.
void WriteDefaultTexEnvs(const int32_t* textureIDs)
{
    // A non-null textureIDs must hold six IDs, for dimensions 0 to 5. With null, each slot gets a
    // default TexEnv, whose texture ID is 0.
    for (int dimension = 0; dimension <= 5; ++dimension)
    {
        TexEnv entry;
        if (textureIDs != nullptr)
        {
            entry.textureID = textureIDs[dimension];
            entry.dimension = dimension;
            entry.requiredDimension = 5;
        }
        s_DefaultTexEnvs[dimension] = entry;
    }
}

// Exists for its constructor, which hands the writer over during static initialisation.
struct DefaultTexEnvWriterRegistration
{
    DefaultTexEnvWriterRegistration() { SetDefaultTextureEntriesWriter(&WriteDefaultTexEnvs); }
} s_DefaultTexEnvWriterRegistration;
} // namespace

float FindFloatValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id,
                     ShaderPropertySource* source)
{
    if (id == -1)
    {
        SetSource(source, kPropertySourceNoProperty, kAllOnes);
        return 0.0f;
    }
    if (IsBuiltin(id))
    {
        SetSource(source, kPropertySourceBuiltin, BuiltinIndex(id));
        // A builtin float is the x component of the builtin vector at that index.
        return BuiltinVector(id)[0];
    }
    if (const uint8_t* value = FindInSheets(first, second, kShaderPropFloat, id, source))
        return *reinterpret_cast<const float*>(value);
    SetSource(source, kPropertySourceNotFound, kAllOnes);
    return 0.0f;
}

const float* FindVectorValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id,
                             ShaderPropertySource* source)
{
    if (id == -1)
    {
        SetSource(source, kPropertySourceNoProperty, kAllOnes);
        return kZeroVector;
    }
    if (IsBuiltin(id))
    {
        SetSource(source, kPropertySourceBuiltin, BuiltinIndex(id));
        return BuiltinVector(id);
    }
    if (const uint8_t* value = FindInSheets(first, second, kShaderPropVector, id, source))
        return reinterpret_cast<const float*>(value);
    SetSource(source, kPropertySourceNotFound, kAllOnes);
    return kZeroVector;
}

const float* FindMatrixValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id,
                             ShaderPropertySource* source)
{
    if (id == -1)
    {
        SetSource(source, kPropertySourceNoProperty, kAllOnes);
        return kIdentity;
    }
    if (IsBuiltin(id))
    {
        uint32_t index = BuiltinIndex(id);
        SetSource(source, kPropertySourceBuiltin, index);
        // The source is still recorded as builtin when the index is past the table; only the value
        // falls back to identity.
        if (index >= kBuiltinMatrixParamCount)
            return kIdentity;
        return GetGfxDevice().GetBuiltinParamValues().matrices[index].GetPtr();
    }
    if (const uint8_t* value = FindInSheets(first, second, kShaderPropMatrix, id, source))
        return reinterpret_cast<const float*>(value);
    SetSource(source, kPropertySourceNotFound, kAllOnes);
    return kIdentity;
}

// Has no builtin branch: a builtin ID is looked up in the sheets like any other.
const int32_t* FindBufferValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                               int32_t id, ShaderPropertySource* source)
{
    if (id == -1)
    {
        SetSource(source, kPropertySourceNoProperty, kAllOnes);
        return &kNoBuffer;
    }
    if (const uint8_t* value = FindInSheets(first, second, kShaderPropBuffer, id, source))
        return reinterpret_cast<const int32_t*>(value);
    SetSource(source, kPropertySourceNotFound, kAllOnes);
    return &kNoBuffer;
}

// Tries the builtin table, then for each sheet the assigned texture and the entry's builtin
// default, and last the default of the dimension. A texture of the wrong dimension does not end
// the search: asked for 2, a first-sheet entry of dimension 3 with no fitting builtin default
// leaves the second sheet to be tried. An ID of -1 skips the sheets and reports
// kPropertySourceNotFound, where the other lookups report kPropertySourceNoProperty.
const TexEnv* FindTextureValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                               int32_t id, int dimension, ShaderPropertySource* source)
{
    if (IsBuiltin(id))
    {
        if (const TexEnv* builtin = QualifyingBuiltinTexture(id, dimension))
        {
            SetSource(source, kPropertySourceBuiltin, BuiltinIndex(id));
            return builtin;
        }
    }
    const ShaderPropertySheet* sheets[2] = {first, second};
    for (uint32_t i = 0; i < 2 && id != -1; ++i)
    {
        if (sheets[i] == nullptr)
            continue;
        int offset = sheets[i]->FindTextureOffset(id);
        if (offset < 0)
            continue;
        const TexEnv* entry = reinterpret_cast<const TexEnv*>(sheets[i]->GetValue(offset));
        if (entry->textureID != 0 && (dimension == 5 || dimension == entry->dimension))
        {
            SetSource(source, ShaderPropertySourceKind(i), static_cast<uint32_t>(offset));
            return entry;
        }
        if (IsBuiltin(entry->defaultTexture))
        {
            if (const TexEnv* builtin = QualifyingBuiltinTexture(entry->defaultTexture, dimension))
            {
                SetSource(source, kPropertySourceBuiltin, BuiltinIndex(entry->defaultTexture));
                return builtin;
            }
        }
    }
    SetSource(source, kPropertySourceNotFound, kAllOnes);
    return &GetDefaultTexEnvForDimension(dimension);
}

TexEnv MakeTextureDefault(const char* defaultName, int dimension)
{
    TexEnv entry;
    entry.requiredDimension = dimension;
    FastPropertyName name;
    name.Init(defaultName);
    entry.defaultTexture = name.index;
    return entry;
}

TextureBinding MakeTextureBinding(const TexEnv& entry, int textureIndex, int samplerIndex)
{
    int32_t textureID =
        entry.textureID != 0 ? entry.textureID : GetDefaultTextureIDForDimension(entry.dimension);
    return TextureBinding{textureIndex, samplerIndex, textureID};
}

// Out-of-range dimensions read entry 0, whereas the setter ignores them, so the array is not
// indexed outside 0 to 5.
const TexEnv& GetDefaultTexEnvForDimension(int dimension)
{
    if (dimension < 0 || dimension > 5)
        dimension = 0;
    return s_DefaultTexEnvs[dimension];
}

void SetDefaultTexEnvForDimension(int dimension, const TexEnv& entry)
{
    if (dimension >= 0 && dimension <= 5)
        s_DefaultTexEnvs[dimension] = entry;
}

void SetShaderFrameClockReader(ShaderFrameClockReader reader)
{
    s_FrameClockReader = reader;
}

// A negative t asks for the clock's time, or 0 when there is no clock. A t of 0 or more is kept,
// though the deltas still come from the clock.
void SetBuiltinTimeAndColorSpaceValues(float t)
{
    float dt = 0.0f, sdt = 0.0f;
    double clockTime = 0.0;
    if (s_FrameClockReader != nullptr && s_FrameClockReader(clockTime, dt, sdt))
    {
        if (t < 0.0f)
            t = static_cast<float>(clockTime);
    }
    else
    {
        dt = sdt = 0.0f;
        if (t < 0.0f)
            t = 0.0f;
    }
    // Clamping keeps the reciprocals below between 5 and 200 and rules out a division by zero.
    // Without a clock both deltas are 0 and become 0.005, giving a reciprocal of 200.
    dt = std::clamp(dt, 0.005f, 0.2f);
    sdt = std::clamp(sdt, 0.005f, 0.2f);
    bool linear = GetActiveColorSpace() == 1;
    const float pi = 3.14159265f;
    const float s = linear ? 0.0399999842f : 0.220916301f;

    struct Named
    {
        const char* name;
        Vector4f value;
    };
    // For t = 4, _Time is (0.2, 4, 8, 12) and the first _PiTime component is 4 - pi, about 0.858.
    const Named values[] = {
        {"_Time", Vector4f(t / 20.0f, t, 2.0f * t, 3.0f * t)},
        {"_SinTime", Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t))},
        {"_CosTime", Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t))},
        {"_PiTime", Vector4f(std::fmod(t, pi), std::fmod(2.0f * t, pi), std::fmod(3.0f * t, pi),
                             std::fmod(4.0f * t, pi))},
        {"orvex_DeltaTime", Vector4f(dt, 1.0f / dt, sdt, 1.0f / sdt)},
        {"orvex_ColorSpaceGrey", linear ? Vector4f(0.214041144f, 0.214041144f, 0.214041144f, 0.5f)
                                        : Vector4f(0.5f, 0.5f, 0.5f, 0.5f)},
        {"orvex_ColorSpaceDouble",
         linear ? Vector4f(4.5947938f, 4.5947938f, 4.5947938f, 2.0f) : Vector4f(2.0f, 2.0f, 2.0f, 2.0f)},
        {"orvex_ColorSpaceDielectricSpec", Vector4f(s, s, s, 1.0f - s)},
        {"orvex_ColorSpaceLuminance", linear ? Vector4f(0.0396819152f, 0.45802179f, 0.00609653955f, 1.0f)
                                             : Vector4f(0.22f, 0.707f, 0.071f, 0.0f)},
    };
    BuiltinShaderParamValues& builtins = GetGfxDevice().GetBuiltinParamValues();
    for (const Named& named : values)
    {
        int index = -1;
        // Names without a builtin vector index, or with one outside the table, are skipped, so
        // nothing is written past its end.
        if (GetBuiltinVectorParamIndex(named.name, &index) && index >= 0 && index < kBuiltinVectorParamCount)
            builtins.vectors[index] = named.value;
    }
}

// The maximum LOD is 0 until the first call here. Further calls do nothing until
// ResetShaderGlobals clears the flag.
void InitShaderGlobals()
{
    if (s_ShaderGlobalsInitialized)
        return;
    s_ShaderGlobalsInitialized = true;
    s_MaximumShaderLOD = 0x7FFFFFFF;
}

// The LOD limit keeps its value here; the next InitShaderGlobals sets it again.
void ResetShaderGlobals()
{
    s_ShaderGlobalsInitialized = false;
    FreeCurrentShaderName();
}

int32_t GetGlobalMaximumShaderLOD()
{
    return s_MaximumShaderLOD;
}
