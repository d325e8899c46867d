/*
 * Hands out copies of a base material that carry one set of stencil settings, and counts their
 * holders. A request first passes the cases that give the base material straight back, then
 * searches the entry list for the same base and settings, and builds, names and sets up a new copy
 * only on a miss. Giving back finds the entry by the copy itself and destroys the copy when the
 * count reaches zero, so each request that returned a copy needs one matching give-back.
 */
#include "managed/UI/Masking/StencilMaterialCache.h"

#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Debug.h"

#include <string>

namespace OrvexEngine
{
using zembla::Ref;
using zembla::String;

Ref<StencilMaterialCache::EntryList> StencilMaterialCache::s_List;

namespace
{
constexpr HideFlags kCacheMaterialHideFlags = static_cast<HideFlags>(61);

// This table and the one in CompareName are indexed by value, so their order must follow the enums
// in the header. A value outside the table, such as 8 here, gives Unknown; the text is used only
// in the copy's name.
const char* OperationName(int32_t operation)
{
    static const char* const kNames[] = {
        "Keep",   "Zero",          "Replace",      "IncrementSaturate", "DecrementSaturate",
        "Invert", "IncrementWrap", "DecrementWrap"};
    return operation >= 0 && operation < 8 ? kNames[operation] : "Unknown";
}

const char* CompareName(int32_t compare)
{
    static const char* const kNames[] = {"Disabled", "Never",    "Less",         "Equal", "LessEqual",
                                         "Greater",  "NotEqual", "GreaterEqual", "Always"};
    return compare >= 0 && compare < 9 ? kNames[compare] : "Unknown";
}

// Tests the channels from the highest bit down: 8 >> 0 is 8 for red and 8 >> 3 is 1 for alpha, so
// mask 9 gives "Red, Alpha".
std::string ColorMaskName(int32_t mask)
{
    if (mask == kColorWriteAll)
        return "All";
    if (mask == kColorWriteNone)
        return "None";
    std::string name;
    const char* const channels[] = {"Red", "Green", "Blue", "Alpha"};
    for (int32_t bit = 0; bit < 4; ++bit)
    {
        if ((mask & (8 >> bit)) == 0)
            continue;
        if (!name.empty())
            name += ", ";
        name += channels[bit];
    }
    // The name is still empty when a mask other than 0 has none of the low four bits set; 16 gives
    // the text "16".
    return name.empty() ? std::to_string(mask) : name;
}

Ref<String> Text(const char* text)
{
    return String::FromUtf8(text);
}

std::string NameOf(Material* material)
{
    String* name = material->get_name();
    return name == nullptr ? std::string() : name->ToUtf8();
}
} // namespace

StencilMaterialCache::EntryList* StencilMaterialCache::Entries()
{
    if (s_List.IsNull())
        s_List = zembla::New<EntryList>();
    return s_List.Get();
}

Ref<Material> StencilMaterialCache::AddStencilMaterial(Ref<Material> baseMaterial, int32_t stencilReference,
                                                       int32_t operation, int32_t compareFunction,
                                                       int32_t colorMask)
{
    // With write mask 255 the copy's alpha clip depends on the operation alone: on for all but
    // Keep.
    return AddStencilMaterial(baseMaterial, stencilReference, operation, compareFunction, colorMask, 255,
                              255);
}

Ref<Material> StencilMaterialCache::AddStencilMaterial(Ref<Material> baseMaterial, int32_t stencilReference,
                                                       int32_t operation, int32_t compareFunction,
                                                       int32_t colorMask, int32_t readMask, int32_t writeMask)
{
    // Reference 0 with mask 15 stops here whatever the operation is, while reference 0 with mask 0
    // goes on, since its copy has to switch colour writes off. A null or destroyed base must be
    // caught before HasProperty is called through it.
    if ((stencilReference <= 0 && colorMask == kColorWriteAll) ||
        !OrvexEngine::Object::op_Implicit(baseMaterial.Get()))
        return baseMaterial;

    // All six are checked before the list is touched, so a refusal leaves no entry behind. Nothing
    // remembers the refusal, so the warning comes again at each call.
    for (const char* property :
         {UIStencilProperty::kReference, UIStencilProperty::kOperation, UIStencilProperty::kCompare,
          UIStencilProperty::kReadMask, UIStencilProperty::kWriteMask, UIStencilProperty::kColorMask})
    {
        if (!baseMaterial->HasProperty(Text(property)))
        {
            Debug::LogWarning(String::FromUtf8("Material " + NameOf(baseMaterial.Get()) + " has no '" +
                                               property +
                                               "' property: it is drawn without stencil settings."),
                              Ref<OrvexEngine::Object>(baseMaterial.Get()));
            return baseMaterial;
        }
    }

    EntryList* entries = Entries();
    const int32_t count = entries->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        StencilMaterialEntry* entry = entries->get_Item(i).Get();
        // alphaClip is left out of the match because it follows from the operation and the write
        // mask, which are both compared. An entry whose base material has been destroyed no longer
        // matches, as the base asked for is alive here, but its copy can still be given back.
        if (OrvexEngine::Object::op_Equality(entry->baseMaterial.Get(), baseMaterial.Get()) &&
            entry->stencilReference == stencilReference && entry->passOperation == operation &&
            entry->compareFunction == compareFunction && entry->readMask == readMask &&
            entry->writeMask == writeMask && entry->colorMask == colorMask)
        {
            ++entry->useCount;
            return entry->customMaterial;
        }
    }

    Ref<StencilMaterialEntry> entry = zembla::New<StencilMaterialEntry>();
    entry->useCount = 1;
    entry->baseMaterial = baseMaterial;
    entry->customMaterial = zembla::New<Material>(baseMaterial.Get());
    entry->customMaterial->set_hideFlags(kCacheMaterialHideFlags);
    entry->stencilReference = stencilReference;
    entry->passOperation = operation;
    entry->compareFunction = compareFunction;
    entry->readMask = readMask;
    entry->writeMask = writeMask;
    entry->colorMask = colorMask;
    // On when drawing can change the stencil buffer: Replace with write mask 255 gives true;
    // Replace with write mask 0, or Keep with any mask, gives false.
    entry->alphaClip = operation != kStencilKeep && writeMask > 0;

    Material* custom = entry->customMaterial.Get();
    // A base named Icon with reference 1, Replace, Always, both masks 255 and no colour becomes
    // "Icon (stencil ref 1, pass Replace, compare Always, write mask 255, read mask 255, colour
    // None, alpha clip on)". Lookups do not use the name.
    custom->set_name(String::FromUtf8(NameOf(baseMaterial.Get()) + " (stencil ref " +
                                      std::to_string(stencilReference) + ", pass " +
                                      OperationName(operation) + ", compare " + CompareName(compareFunction) +
                                      ", write mask " + std::to_string(writeMask) + ", read mask " +
                                      std::to_string(readMask) + ", colour " + ColorMaskName(colorMask) +
                                      ", alpha clip " + (entry->alphaClip ? "on" : "off") + ")")
                         .Get());
    // These six need no test, as the loop above has found them all on the base material. The alpha
    // clip property was not in that loop, so it is tested before it is written.
    custom->SetInt(Text(UIStencilProperty::kReference), stencilReference);
    custom->SetInt(Text(UIStencilProperty::kOperation), operation);
    custom->SetInt(Text(UIStencilProperty::kCompare), compareFunction);
    custom->SetInt(Text(UIStencilProperty::kReadMask), readMask);
    custom->SetInt(Text(UIStencilProperty::kWriteMask), writeMask);
    custom->SetInt(Text(UIStencilProperty::kColorMask), colorMask);
    if (custom->HasProperty(Text(UIStencilProperty::kAlphaClip)))
        custom->SetInt(Text(UIStencilProperty::kAlphaClip), entry->alphaClip ? 1 : 0);
    // Set both ways, since the copy starts from the base material's state and may already have the
    // keyword on.
    if (entry->alphaClip)
        custom->EnableKeyword(Text(UIStencilProperty::kAlphaClipKeyword));
    else
        custom->DisableKeyword(Text(UIStencilProperty::kAlphaClipKeyword));

    entries->Add(entry);
    return entry->customMaterial;
}

void StencilMaterialCache::RemoveStencilMaterial(Ref<Material> customMaterial)
{
    if (!OrvexEngine::Object::op_Implicit(customMaterial.Get()))
        return;
    EntryList* entries = Entries();
    const int32_t count = entries->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        StencilMaterialEntry* entry = entries->get_Item(i).Get();
        // Compared by reference, not by engine equality. Each entry made its own copy, so at most
        // one can match and the search ends there.
        if (entry->customMaterial.Get() != customMaterial.Get())
            continue;
        if (--entry->useCount == 0)
        {
            if (Application::get_isEditor())
                OrvexEngine::Object::DestroyImmediate(entry->customMaterial.Get());
            else
                OrvexEngine::Object::Destroy(entry->customMaterial.Get());
            entry->baseMaterial = Ref<Material>();
            // The entry leaves the list in the same call that destroys its copy, so the next
            // request with these settings builds a new one. The removal shifts later entries and
            // makes count stale, so the loop must not go on after it.
            entries->RemoveAt(i);
        }
        return;
    }
}

void ZemblaDescribe(zembla::ClassBuilder<StencilMaterialEntry>& c)
{
    using E = StencilMaterialEntry;
    c.Name("OrvexEngine.UI", "StencilMaterialEntry")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrNotPublic);
    ZEMBLA_FIELD(c, E, baseMaterial, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, E, customMaterial, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, E, useCount, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, E, stencilReference, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, E, passOperation, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, E, compareFunction, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, E, readMask, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, E, writeMask, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, E, alphaClip, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, E, colorMask, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(StencilMaterialEntry);

void ZemblaDescribe(zembla::ClassBuilder<StencilMaterialCache>& c)
{
    using S = StencilMaterialCache;
    c.Name("OrvexEngine.UI", "StencilMaterialCache")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract | zembla::kTypeAttrSealed);
    c.StaticField("s_List", &S::s_List, zembla::kFieldAttrPrivate);
    constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    // The casts pick one overload each, as the bare name is ambiguous. Both are registered under
    // one name and differ in parameter count, 5 and 7.
    c.Method<static_cast<Ref<Material> (*)(Ref<Material>, int32_t, int32_t, int32_t, int32_t)>(
        &S::AddStencilMaterial)>("AddStencilMaterial", kStatic);
    c.Method<static_cast<Ref<Material> (*)(Ref<Material>, int32_t, int32_t, int32_t, int32_t, int32_t,
                                           int32_t)>(&S::AddStencilMaterial)>("AddStencilMaterial", kStatic);
    c.Method<&S::RemoveStencilMaterial>("RemoveStencilMaterial", kStatic);
}
ZEMBLA_REGISTER(StencilMaterialCache);
} // namespace OrvexEngine
