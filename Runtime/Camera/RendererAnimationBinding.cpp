/*
 * Lets animation curves drive a renderer's material slots and material properties. An attribute
 * string is parsed into a packed 32-bit value, BindValue joins that to a target object, and the
 * getters and setters then work from the packed bits alone. Property values go into the renderer's
 * custom property sheet rather than into the material, and each ID is noted on the renderer so
 * that ClearAnimatedValues can take out just those. The two binding objects are shared statics,
 * registered once if the animation module is present and deleted at clean-up.
 */
#include "Runtime/Camera/RendererAnimationBinding.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"

namespace
{
// Layout of a property attribute: the low 28 bits hold the name hash, or the property ID once
// bound; bits 28 and 29 hold the component; bit 30 marks a colour and bit 31 a float. Shifting
// right by 30 therefore gives 0 for a vector, 1 for a colour and 2 for a float.
constexpr uint32_t kPropertyMask = 0x0FFFFFFFu;
constexpr uint32_t kColorFlag = 0x40000000u;
constexpr uint32_t kFloatFlag = 0x80000000u;
constexpr char kSlotPrefix[] = "m_Materials.Array.data[";
constexpr char kMaterialPrefix[] = "material.";

RendererAnimationBinding* s_SlotBinding = nullptr;
RendererMaterialAnimationBinding* s_PropertyBinding = nullptr;

// The cast holds because both bindings are registered for Renderer's class ID.
Renderer& TargetRenderer(const BoundCurve& bound)
{
    return *static_cast<Renderer*>(bound.targetObject);
}
} // namespace

// Material slots

bool RendererAnimationBinding::GenerateBinding(const char* attribute, bool isPPtrCurve,
                                               GenericBinding& out) const
{
    if (attribute == nullptr || std::strchr(attribute, ']') == nullptr ||
        std::strncmp(attribute, kSlotPrefix, sizeof(kSlotPrefix) - 1) != 0)
        return false;
    // Parsing stops at the closing bracket, so "m_Materials.Array.data[2]" gives 2. A value such
    // as -2 wraps to 0xFFFFFFFE, which the range tests in the getter and setter turn away.
    const long slot = std::strtol(std::strchr(attribute, '[') + 1, nullptr, 10);
    if (slot == -1 || !isPPtrCurve)
        return false;
    out.attribute = static_cast<uint32_t>(slot);
    out.isPPtrCurve = true;
    out.classID = Material::kClassID;
    return true;
}

int RendererAnimationBinding::BindValue(Object& target, const GenericBinding& binding, BoundCurve& out) const
{
    out.targetObject = &target;
    out.attribute = binding.attribute;
    return Material::kClassID;
}

void RendererAnimationBinding::SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const
{
    Renderer& renderer = TargetRenderer(bound);
    // Tested on every write, because the material list can shrink after the curve was bound.
    if (bound.attribute < static_cast<uint32_t>(renderer.GetMaterialCount()))
        renderer.SetMaterial(instanceID, static_cast<int>(bound.attribute));
}

int32_t RendererAnimationBinding::GetPPtrValue(const BoundCurve& bound) const
{
    Renderer& renderer = TargetRenderer(bound);
    if (bound.attribute < static_cast<uint32_t>(renderer.GetMaterialCount()))
        return renderer.GetMaterials()[bound.attribute].GetInstanceID();
    return 0;
}

// Material properties

bool RendererMaterialAnimationBinding::GenerateBinding(const char* attribute, bool isPPtrCurve,
                                                       GenericBinding& out) const
{
    if (isPPtrCurve || attribute == nullptr ||
        std::strncmp(attribute, kMaterialPrefix, sizeof(kMaterialPrefix) - 1) != 0)
        return false;
    const char* text = attribute + sizeof(kMaterialPrefix) - 1;
    const char* dot = std::strchr(text, '.');
    if (dot == nullptr)
    {
        // Registers the name so that BindValue can later find its ID from the hash, which is all
        // the binding keeps.
        FastPropertyName::LookupOrRegister(text);
        out.attribute = (ShaderPropertyNameHash(text) & kPropertyMask) | kFloatFlag;
        out.isPPtrCurve = false;
        return true;
    }
    // Accepts exactly one character after the first dot. The first test stops the second from
    // reading past the terminator.
    if (dot[1] == '\0' || dot[2] != '\0')
        return false;
    uint32_t component = 0;
    bool color = false;
    // Both letter families select the same four components; only the r, g, b, a family adds the
    // colour flag. "material._Tint.g" becomes component 1 plus colour, so its top four bits are
    // 0x5.
    switch (dot[1])
    {
    case 'r':
        color = true;
        [[fallthrough]];
    case 'x':
        component = 0;
        break;
    case 'g':
        color = true;
        [[fallthrough]];
    case 'y':
        component = 1;
        break;
    case 'b':
        color = true;
        [[fallthrough]];
    case 'z':
        component = 2;
        break;
    case 'a':
        color = true;
        [[fallthrough]];
    case 'w':
        component = 3;
        break;
    default:
        return false;
    }
    const std::string name(text, dot);
    FastPropertyName::LookupOrRegister(name.c_str());
    out.attribute =
        (ShaderPropertyNameHash(name.c_str()) & kPropertyMask) | (component << 28) | (color ? kColorFlag : 0);
    out.isPPtrCurve = false;
    return true;
}

int RendererMaterialAnimationBinding::BindValue(Object& target, const GenericBinding& binding,
                                                BoundCurve& out) const
{
    // Swaps the hash for the property ID and keeps the top four bits. An ID of -1 is stored as
    // 0x0FFFFFFF, which BoundPropertyID turns back into -1.
    const int32_t id = FastPropertyName::FindByHash(binding.attribute & kPropertyMask);
    out.targetObject = &target;
    out.attribute = (binding.attribute & ~kPropertyMask) | (static_cast<uint32_t>(id) & kPropertyMask);
    return kAnimationFloatValueType;
}

namespace
{
int32_t BoundPropertyID(uint32_t attribute)
{
    const uint32_t id = attribute & kPropertyMask;
    return id == kPropertyMask ? -1 : static_cast<int32_t>(id);
}
} // namespace

// Looks in the custom sheet first, where animated values are written, then in the first material
// that has the property, and falls back to 0.
float RendererMaterialAnimationBinding::GetFloatValue(const BoundCurve& bound) const
{
    Renderer& renderer = TargetRenderer(bound);
    const int32_t id = BoundPropertyID(bound.attribute);
    const uint32_t kind = bound.attribute >> 30;
    const int component = static_cast<int>((bound.attribute >> 28) & 3);
    if (const ShaderPropertySheet* sheet = renderer.GetCustomProperties())
    {
        // Vectors and colours share the vector storage, so kinds 0 and 1 take the same path.
        if (kind <= 1)
        {
            const int index = sheet->FindIndex(kShaderPropVector, id);
            if (index >= 0)
            {
                const ShaderVector4 v = sheet->GetVectorAt(index);
                return (&v.x)[component];
            }
        }
        else
        {
            const int index = sheet->FindIndex(kShaderPropFloat, id);
            if (index >= 0)
                return sheet->GetFloatAt(index);
        }
    }
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
    {
        Material* material = renderer.GetMaterial(i);
        if (material == nullptr || !material->HasProperty(id))
            continue;
        if (kind <= 1)
        {
            const ColorRGBA color = material->GetColor(id);
            return (&color.r)[component];
        }
        return material->GetFloat(id);
    }
    return 0.0f;
}

void RendererMaterialAnimationBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    Renderer& renderer = TargetRenderer(bound);
    const int32_t id = BoundPropertyID(bound.attribute);
    const uint32_t kind = bound.attribute >> 30;
    const int component = static_cast<int>((bound.attribute >> 28) & 3);
    // Kind 3 would be colour and float at once, which GenerateBinding never produces.
    if (id < 0 || kind == 3)
        return;
    // The sheet returned is not shared, so writing to it cannot change values another holder is
    // reading.
    ShaderPropertySheet& sheet = renderer.GetOrCreateCustomProperties();
    if (kind <= 1)
        sheet.SetVectorComponent(id, component, ShaderVector4{0.0f, 0.0f, 0.0f, 0.0f}, kind == 1, value);
    else
        sheet.SetFloat(id, false, value);
    renderer.NoteAnimatedMaterialProperty(id);
    // The emission colour, once its blue component is written, reaches the
    // realtime GI of a renderer lit by a realtime lightmap.
    IEnlighten* enlighten = GetIEnlighten();
    // Writes to the other components send nothing. Indices 0xFFFE and 0xFFFF do not name a
    // lightmap, hence the limit.
    if (enlighten == nullptr || kind > 1 || component != 2 || id != kEmissionColorProperty.index ||
        renderer.m_DynamicLightmapIndex > 0xFFFD)
        return;
    const int index = sheet.FindIndex(kShaderPropVector, id);
    if (index < 0)
        return;
    // Read back whole, so the red and green already in the sheet go along with the new blue.
    const ShaderVector4 emission = sheet.GetVectorAt(index);
    enlighten->UpdateRendererAlbedoColor(&renderer,
                                         ColorRGBAf(emission.x, emission.y, emission.z, emission.w));
}

void RendererMaterialAnimationBinding::ClearAnimatedValues(Object& target) const
{
    static_cast<Renderer&>(target).ClearAnimatedMaterialProperties();
}

// Builds a new sheet and leaves the source as it was. The caller owns the returned reference and
// must release it.
ShaderPropertySheet* CopyPropertiesExcept(const ShaderPropertySheet& sheet,
                                          const dynamic_array<int32_t>& removed)
{
    // Value sizes in bytes, indexed by ShaderPropertyKind, so the order here must match that enum.
    constexpr int kValueSizes[kShaderPropKindCount] = {4, 16, 64, static_cast<int>(sizeof(TexEnv)), 4};
    auto* kept = new ShaderPropertySheet(kMemShader);
    // Vector offsets in the old sheet and the new, for the texture entries' vectors.
    dynamic_array<std::pair<int32_t, int32_t>> movedVectors(kMemTempAlloc);
    // Leaving entries out shifts the offsets of those that follow. A vector that was not copied
    // maps to -1.
    auto movedTo = [&](int32_t offset)
    {
        for (const auto& [from, to] : movedVectors)
            if (from == offset)
                return to;
        return -1;
    };
    // Kinds are copied in ascending order. Vectors come before textures, so the offset map is
    // complete when the texture entries need it.
    for (int k = 0; k < kShaderPropKindCount; ++k)
    {
        const auto kind = static_cast<ShaderPropertyKind>(k);
        for (int i = sheet.GetRangeStart(kind); i < sheet.GetRangeEnd(kind); ++i)
        {
            const int32_t name = sheet.GetNameAt(i);
            // Only float and vector entries are dropped, the kinds SetFloatValue writes; a matrix
            // or texture under the same name stays.
            if (kind <= kShaderPropVector && std::find(removed.begin(), removed.end(), name) != removed.end())
                continue;
            const int from = sheet.GetOffsetAt(i);
            const int to = kept->AddNewProperty(name, kind, kValueSizes[k], sheet.GetFlagsAt(i));
            // The new entry is this function's own to fill.
            uint8_t* value = const_cast<uint8_t*>(kept->GetValue(to));
            std::memcpy(value, sheet.GetValue(from), static_cast<size_t>(kValueSizes[k]));
            if (kind == kShaderPropVector)
                movedVectors.push_back({from, to});
            else if (kind == kShaderPropTexture)
            {
                // Texture entries refer to their vectors by offset into the sheet, so the copied
                // offsets must be translated to the new layout. Going through a local copy avoids
                // assuming that the raw bytes are aligned for TexEnv.
                TexEnv entry;
                std::memcpy(&entry, value, sizeof(TexEnv));
                entry.scaleOffsetVector = movedTo(entry.scaleOffsetVector);
                entry.texelSizeVector = movedTo(entry.texelSizeVector);
                entry.decodeVector = movedTo(entry.decodeVector);
                std::memcpy(value, &entry, sizeof(TexEnv));
            }
        }
    }
    // Values were written directly into the sheet's storage, so the hash is computed once they are
    // all in place.
    kept->UpdateHash();
    return kept;
}

void RegisterRendererAnimationBindings()
{
    IAnimation* animation = GetIAnimation();
    // A second call changes nothing. Without the module both pointers stay null, and a later call
    // can still register.
    if (animation == nullptr || s_SlotBinding != nullptr)
        return;
    s_SlotBinding = new RendererAnimationBinding();
    s_PropertyBinding = new RendererMaterialAnimationBinding();
    animation->RegisterAnimationBinding(Renderer::kClassID, kRendererMaterialSlotBinding, s_SlotBinding);
    animation->RegisterAnimationBinding(Renderer::kClassID, kRendererMaterialPropertyBinding,
                                        s_PropertyBinding);
}

void CleanupRendererAnimationBindings()
{
    // Deleting null is allowed, so this also works when nothing was registered. Resetting the
    // pointers lets registration run again.
    delete s_SlotBinding;
    delete s_PropertyBinding;
    s_SlotBinding = nullptr;
    s_PropertyBinding = nullptr;
}
