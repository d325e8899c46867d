/*
 * Keeps one process-wide set of clippers and, when the pass is run, has them update their clipping
 * one after another. The static Register and Unregister reach the set through get_instance, which
 * makes the registry on first touch, while RunClipping works on the instance's own set. The rest
 * describes both types to the runtime by name.
 */
#include "managed/UI/Graphics/ClipperRegistry.h"

namespace OrvexEngine
{
using zembla::Ref;

Ref<ClipperRegistry> ClipperRegistry::s_Instance;

Ref<ClipperRegistry> ClipperRegistry::get_instance()
{
    if (s_Instance.IsNull())
    {
        Ref<ClipperRegistry> registry = zembla::New<ClipperRegistry>();
        registry->clippers = zembla::New<ClipperSet>();
        // Stored only once its set exists, so no caller can meet a registry whose clippers field
        // is null.
        s_Instance = registry;
    }
    return s_Instance;
}

void ClipperRegistry::Register(Ref<IClipper> clipper)
{
    if (clipper.IsNull())
        return;
    // A second registration adds no second entry, so a single Unregister undoes any number of
    // them.
    get_instance()->clippers->AddUnique(clipper);
}

void ClipperRegistry::Unregister(Ref<IClipper> clipper)
{
    if (clipper.IsNull())
        return;
    get_instance()->clippers->Remove(clipper);
}

void ClipperRegistry::RunClipping()
{
    // The count is read again at every step, which is what brings a clipper added by
    // UpdateClipping into the running loop.
    for (int32_t i = 0; i < clippers->get_Count(); ++i)
        clippers->get_Item(i)->UpdateClipping();
}

void ZemblaDescribe(zembla::ClassBuilder<IClipper>& c)
{
    c.Name("OrvexEngine.UI", "IClipper").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    c.Method<&IClipper::UpdateClipping>("UpdateClipping", zembla::kMethodAttrPublic |
                                                              zembla::kMethodAttrVirtual |
                                                              zembla::kMethodAttrAbstract);
}
ZEMBLA_REGISTER(IClipper);

void ZemblaDescribe(zembla::ClassBuilder<ClipperRegistry>& c)
{
    using R = ClipperRegistry;
    c.Name("OrvexEngine.UI", "ClipperRegistry")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, R, clippers, zembla::kFieldAttrPrivate | zembla::kFieldAttrInitOnly);
    c.StaticField("s_Instance", &R::s_Instance, zembla::kFieldAttrPrivate);
    constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Method<&R::get_instance>("get_instance", kStatic | zembla::kMethodAttrSpecialName);
    c.Method<&R::Register>("Register", kStatic);
    c.Method<&R::Unregister>("Unregister", kStatic);
    c.Method<&R::RunClipping>("RunClipping", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(ClipperRegistry);
} // namespace OrvexEngine
