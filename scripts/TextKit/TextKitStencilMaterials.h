#pragma once

// TextKitStencilMaterials: the stencil variants of the kit's materials for
// canvas texts under masks. A variant is made on the first request for a
// base material and stencil id, shared by every text asking for the same
// pair, counted, and destroyed with its last user's release. The stencil id
// of an object is 2^n - 1 for the n active masks on it and its ancestors
// (at most 255); a variant draws where the stencil holds at least its id
// (compare 4; id 0 always passes, compare 8).
//
// Main thread only; the records are class-wide.

#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"

#include <cstdint>

namespace OrvexEngine
{
class Mask;
}

namespace text_kit
{
struct TextKitStencilEntry
{
    ZEMBLA_VALUE_TYPE(TextKitStencilEntry)

    zembla::Ref<OrvexEngine::Material> baseMaterial;
    zembla::Ref<OrvexEngine::Material> stencilMaterial;
    int32_t count;
    int32_t stencilId;
};

class TextKitStencilMaterials : public zembla::Object
{
    ZEMBLA_CLASS(TextKitStencilMaterials, zembla::Object)
public:
    using Material = OrvexEngine::Material;
    using MaterialRef = zembla::Ref<Material>;

    // The variant for the pair, made when none exists (a copy of the base,
    // hidden, named after it and the id, with its keywords); a base material
    // without the stencil reference property is returned as it is, with a
    // warning.
    static MaterialRef AcquireStencilVariant(MaterialRef baseMaterial, int32_t stencilId);
    // The base material of the record holding the variant, or null.
    static MaterialRef SourceOf(MaterialRef stencilMaterial);
    // The stencil reference and compare (4; 8 for id 0) written; the material.
    static MaterialRef ApplyStencil(MaterialRef material, int32_t stencilId);
    // One more user of the record holding the variant, else a new record.
    static void AddVariantRecord(MaterialRef baseMaterial, MaterialRef stencilMaterial, int32_t stencilId);
    // The record holding the variant removed, nothing destroyed.
    static void ForgetVariant(MaterialRef stencilMaterial);
    // One user fewer; the last one's release destroys the variant.
    static void ReleaseVariant(MaterialRef stencilMaterial);
    // The same for the first record of the base material, with a log line.
    static void ReleaseSource(MaterialRef baseMaterial);
    // Every variant destroyed and the records emptied.
    static void ReleaseAllVariants();
    // 2^n - 1 (at most 255) for the n active masks on the object and its ancestors.
    static int32_t StencilValueFor(OrvexEngine::GameObject* object);

    static int32_t RecordCount();
    static TextKitStencilEntry RecordAt(int32_t index);

    static zembla::Ref<zembla::List<TextKitStencilEntry>> s_records;
    static zembla::Ref<OrvexEngine::ManagedArray<OrvexEngine::Mask>> s_maskComponents;
};
} // namespace text_kit
