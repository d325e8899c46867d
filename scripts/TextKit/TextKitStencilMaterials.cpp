/*
 * Keeps a class-wide list of material copies, one record per base material and stencil id, and
 * shares each copy among its users by counting them. AcquireStencilVariant searches the list and
 * either raises the count or makes a copy and records it through AddVariantRecord. ReleaseVariant
 * and ReleaseSource both end in Release, which lowers the count or removes the record and destroys
 * the copy. Each successful acquire therefore needs one release. StencilValueFor stands apart from
 * the records: it turns the active masks above an object into an id that can be passed to
 * AcquireStencilVariant or ApplyStencil.
 */
#include "scripts/TextKit/TextKitStencilMaterials.h"

#include "managed/OrvexEngine/Debug.h"
#include "managed/UI/Masking/Mask.h"
#include "scripts/TextKit/TextKitShaderIds.h"

#include <algorithm>
#include <string>

namespace text_kit
{
using OrvexEngine::Material;
using zembla::Ref;
using zembla::String;

Ref<zembla::List<TextKitStencilEntry>> TextKitStencilMaterials::s_records;
// Holds the result of the latest StencilValueFor call, so those mask components stay referenced
// until the next call replaces the array.
Ref<OrvexEngine::ManagedArray<OrvexEngine::Mask>> TextKitStencilMaterials::s_maskComponents;

namespace
{
constexpr OrvexEngine::HideFlags kVariantHideFlags = static_cast<OrvexEngine::HideFlags>(61);
constexpr float kCompareGreaterEqual = 4.0f;
constexpr float kCompareAlways = 8.0f;

// The list is created on first use, so callers go through here instead of reading s_records, which
// is null until then.
zembla::List<TextKitStencilEntry>& Records()
{
    if (TextKitStencilMaterials::s_records == nullptr)
        TextKitStencilMaterials::s_records = zembla::New<zembla::List<TextKitStencilEntry>>();
    return *TextKitStencilMaterials::s_records;
}

// Gives log lines and variant names a text in every case: "null" when the engine's object test
// fails, an empty string when the material has no name.
std::string NameOf(Material* material)
{
    if (!OrvexEngine::Object::op_Implicit(material))
        return "null";
    String* name = material->get_name();
    return name == nullptr ? std::string() : name->ToUtf8();
}

void Log(const std::string& line)
{
    OrvexEngine::Debug::Log(Ref<zembla::Object>(String::FromUtf8(line).AsObject()));
}

// The first record matching, or -1.
template <class Match> int32_t Find(Match match)
{
    // A linear scan in insertion order, so when several records match, the oldest one wins.
    // ReleaseSource depends on this order.
    zembla::List<TextKitStencilEntry>& records = Records();
    for (int32_t i = 0; i < records.get_Count(); ++i)
        if (match(records.get_Item(i)))
            return i;
    return -1;
}

// Compares by identity, not by name or content: two materials with equal settings are still
// different variants.
int32_t FindVariant(Material* stencilMaterial)
{
    return Find([stencilMaterial](const TextKitStencilEntry& e)
                { return e.stencilMaterial.Get() == stencilMaterial; });
}

void DestroyVariant(const TextKitStencilEntry& entry)
{
    if (OrvexEngine::Object::op_Implicit(entry.stencilMaterial.Get()))
        OrvexEngine::Object::DestroyImmediate(entry.stencilMaterial.Get());
}

// One user fewer of record index; the last one destroys the variant.
void Release(int32_t index, bool logged)
{
    zembla::List<TextKitStencilEntry>& records = Records();
    // This is a copy of the record. A lowered count has to be written back with set_Item, and the
    // copy still refers to the material after RemoveAt has dropped the list's own record.
    TextKitStencilEntry entry = records.get_Item(index);
    if (entry.count > 1)
    {
        --entry.count;
        records.set_Item(index, entry);
        if (logged)
            Log("Text stencil variant " + NameOf(entry.stencilMaterial.Get()) + " released; " +
                std::to_string(entry.count) + " user(s) left.");
        return;
    }
    // Logged before the variant is destroyed, because the line reads the material's name and
    // instance id.
    if (logged)
        Log("Text stencil variant " + NameOf(entry.stencilMaterial.Get()) + " destroyed (instance " +
            std::to_string(entry.stencilMaterial != nullptr ? entry.stencilMaterial->GetInstanceID() : 0) +
            ").");
    records.RemoveAt(index);
    DestroyVariant(entry);
}
} // namespace

Ref<Material> TextKitStencilMaterials::AcquireStencilVariant(Ref<Material> baseMaterial, int32_t stencilId)
{
    TextKitShaderIds::RegisterPropertyIds();
    // A null or dead base comes straight back and gets no record, so nothing is counted for it.
    if (!OrvexEngine::Object::op_Implicit(baseMaterial.Get()))
        return baseMaterial;
    if (!baseMaterial->HasProperty(TextKitShaderIds::StencilRefId))
    {
        OrvexEngine::Debug::LogWarning(
            Ref<zembla::Object>(String::FromUtf8("Text: material " + NameOf(baseMaterial.Get()) +
                                                 " has no stencil reference property; it is drawn unmasked.")
                                    .AsObject()),
            Ref<OrvexEngine::Object>(baseMaterial.Get()));
        // The caller receives the base itself and no record is made, so there is no user to count
        // for this request.
        return baseMaterial;
    }
    Material* base = baseMaterial.Get();
    // Both base and id must match. One base used at ids 1 and 3 has two records and two separate
    // variants.
    const int32_t found = Find([base, stencilId](const TextKitStencilEntry& e)
                               { return e.baseMaterial.Get() == base && e.stencilId == stencilId; });
    if (found >= 0)
    {
        // A second request for the same pair takes the count from 1 to 2 and returns the same
        // material, so it then takes two releases to destroy it.
        TextKitStencilEntry entry = Records().get_Item(found);
        ++entry.count;
        Records().set_Item(found, entry);
        return entry.stencilMaterial;
    }
    Ref<Material> variant = zembla::New<Material>(base);
    variant->set_hideFlags(kVariantHideFlags);
    variant->set_name(
        String::FromUtf8(NameOf(variant.Get()) + " (stencil " + std::to_string(stencilId) + ")").Get());
    variant->set_shaderKeywords(baseMaterial->get_shaderKeywords());
    variant->SetFloat(TextKitShaderIds::StencilRefId, static_cast<float>(stencilId));
    variant->SetFloat(TextKitShaderIds::StencilCompareId, kCompareGreaterEqual);
    // The variant is new to the list, so this adds a record with a count of 1, which stands for
    // the present caller.
    AddVariantRecord(baseMaterial, variant, stencilId);
    return variant;
}

Ref<Material> TextKitStencilMaterials::SourceOf(Ref<Material> stencilMaterial)
{
    const int32_t index = FindVariant(stencilMaterial.Get());
    return index < 0 ? nullptr : Records().get_Item(index).baseMaterial;
}

// Writes into the material it is given, without a copy or a record, so everything drawn with that
// material changes. The material must not be null.
Ref<Material> TextKitStencilMaterials::ApplyStencil(Ref<Material> material, int32_t stencilId)
{
    TextKitShaderIds::RegisterPropertyIds();
    material->SetFloat(TextKitShaderIds::StencilRefId, static_cast<float>(stencilId));
    material->SetFloat(TextKitShaderIds::StencilCompareId,
                       stencilId != 0 ? kCompareGreaterEqual : kCompareAlways);
    return material;
}

void TextKitStencilMaterials::AddVariantRecord(Ref<Material> baseMaterial, Ref<Material> stencilMaterial,
                                               int32_t stencilId)
{
    // The variant alone decides the match. When a record already holds it, the base material and
    // id passed in are ignored and only the count rises.
    const int32_t index = FindVariant(stencilMaterial.Get());
    if (index >= 0)
    {
        TextKitStencilEntry entry = Records().get_Item(index);
        ++entry.count;
        Records().set_Item(index, entry);
        return;
    }
    TextKitStencilEntry entry;
    entry.baseMaterial = baseMaterial;
    entry.stencilMaterial = stencilMaterial;
    entry.count = 1;
    entry.stencilId = stencilId;
    Records().Add(entry);
}

// Drops the record whatever its count. The material lives on, and a later ReleaseVariant for it
// finds no record and does nothing.
void TextKitStencilMaterials::ForgetVariant(Ref<Material> stencilMaterial)
{
    const int32_t index = FindVariant(stencilMaterial.Get());
    if (index >= 0)
        Records().RemoveAt(index);
}

void TextKitStencilMaterials::ReleaseVariant(Ref<Material> stencilMaterial)
{
    const int32_t index = FindVariant(stencilMaterial.Get());
    if (index >= 0)
        Release(index, false);
}

void TextKitStencilMaterials::ReleaseSource(Ref<Material> baseMaterial)
{
    Material* base = baseMaterial.Get();
    // Matches the base under any stencil id. With records for ids 1 and 3, added in that order,
    // one call releases one user of the id 1 variant and leaves the other record alone.
    const int32_t index = Find([base](const TextKitStencilEntry& e) { return e.baseMaterial.Get() == base; });
    if (index < 0)
    {
        Log("Text stencil variants: none made from " + NameOf(base) + ".");
        return;
    }
    Release(index, true);
}

void TextKitStencilMaterials::ReleaseAllVariants()
{
    zembla::List<TextKitStencilEntry>& records = Records();
    if (records.get_Count() == 0)
    {
        Log("Text stencil variants: none to release.");
        return;
    }
    // Counts are ignored here: variants are destroyed even while texts still use them, so those
    // texts must acquire new ones afterwards.
    for (int32_t i = 0; i < records.get_Count(); ++i)
        DestroyVariant(records.get_Item(i));
    records.Clear();
}

int32_t TextKitStencilMaterials::StencilValueFor(OrvexEngine::GameObject* object)
{
    // Cleared first, so a null object does not leave the masks of an earlier call behind.
    s_maskComponents = nullptr;
    if (object == nullptr)
        return 0;
    s_maskComponents =
        Ref<OrvexEngine::ManagedArray<OrvexEngine::Mask>>(object->GetComponentsInParent<OrvexEngine::Mask>());
    int32_t active = 0;
    if (s_maskComponents != nullptr)
        for (int32_t i = 0; i < s_maskComponents->Length(); ++i)
        {
            OrvexEngine::Mask* mask = (*s_maskComponents)[i].Get();
            // Masks that are present but inactive do not count towards the id.
            if (mask != nullptr && mask->IsActive())
                ++active;
        }
    // Each active mask adds one low bit: 3 masks give (1 << 3) - 1 = 7. From 8 masks on the value
    // stays at 255, which keeps it within eight bits and keeps the shift from overflowing at large
    // depths.
    return active >= 8 ? 255 : (1 << active) - 1;
}

int32_t TextKitStencilMaterials::RecordCount()
{
    return Records().get_Count();
}

TextKitStencilEntry TextKitStencilMaterials::RecordAt(int32_t index)
{
    return Records().get_Item(index);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitStencilEntry>& c)
{
    c.Name("", "TextKitStencilEntry").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, TextKitStencilEntry, baseMaterial, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, TextKitStencilEntry, stencilMaterial, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, TextKitStencilEntry, count, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, TextKitStencilEntry, stencilId, zembla::kFieldAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitStencilMaterials>& c)
{
    // Abstract and sealed together are how the type system marks a static class: it can be neither
    // instantiated nor derived from.
    c.Name("", "TextKitStencilMaterials")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract | zembla::kTypeAttrSealed);
    c.StaticField("s_records", &TextKitStencilMaterials::s_records, zembla::kFieldAttrPrivate);
    c.StaticField("s_maskComponents", &TextKitStencilMaterials::s_maskComponents, zembla::kFieldAttrPrivate);
    constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    using M = TextKitStencilMaterials;
    c.Method<&M::AcquireStencilVariant>("AcquireStencilVariant", kStatic);
    c.Method<&M::SourceOf>("SourceOf", kStatic);
    c.Method<&M::ApplyStencil>("ApplyStencil", kStatic);
    c.Method<&M::AddVariantRecord>("AddVariantRecord", kStatic);
    c.Method<&M::ForgetVariant>("ForgetVariant", kStatic);
    c.Method<&M::ReleaseVariant>("ReleaseVariant", kStatic);
    c.Method<&M::ReleaseSource>("ReleaseSource", kStatic);
    c.Method<&M::ReleaseAllVariants>("ReleaseAllVariants", kStatic);
}

ZEMBLA_REGISTER(TextKitStencilEntry);
ZEMBLA_REGISTER(TextKitStencilMaterials);
} // namespace text_kit
