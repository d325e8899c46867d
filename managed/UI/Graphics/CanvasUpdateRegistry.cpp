#include "managed/UI/Graphics/CanvasUpdateRegistry.h"

#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/UI/Graphics/ClipperRegistry.h"

#include <algorithm>
#include <string>
#include <vector>

namespace OrvexEngine
{
using zembla::Ref;
using zembla::String;

Ref<CanvasUpdateRegistry> CanvasUpdateRegistry::s_Instance;
Ref<zembla::Comparison<Ref<ICanvasElement>>> CanvasUpdateRegistry::s_CompareByAncestorCount;

namespace
{
zembla::Method* FindStaticMethod(const char* name, int32_t parameterCount)
{
    return zembla::FindMethod(zembla::ClassOf<CanvasUpdateRegistry>(), name, parameterCount, 2);
}

std::string ElementText(const Ref<ICanvasElement>& element)
{
    Ref<String> text = element.AsObject()->ToString();
    return text.IsNull() ? std::string() : text->ToUtf8();
}

void LogElementError(const char* format, const Ref<ICanvasElement>& element)
{
    std::string message = format;
    message.replace(message.find("{0}"), 3, ElementText(element));
    Debug::LogError(String::FromUtf8(message));
}

constexpr const char* kLayoutDuringLayoutPass =
    "Refused a layout rebuild of {0}: the layout pass is running.";
constexpr const char* kGraphicDuringGraphicPass =
    "Refused a graphic rebuild of {0}: the graphic pass is running.";
constexpr const char* kUnregisterDuringPass =
    "Refused to take {0} out of a rebuild queue while that queue's pass is running.";

// Clears the pass flags on every way out of the passes, an exception from a
// done notification included.
struct PassFlagsGuard
{
    CanvasUpdateRegistry* registry;
    ~PassFlagsGuard()
    {
        registry->inLayoutPass = false;
        registry->inGraphicPass = false;
    }
};
} // namespace

Ref<CanvasUpdateRegistry> CanvasUpdateRegistry::get_instance()
{
    if (s_Instance.IsNull())
    {
        Ref<CanvasUpdateRegistry> registry = zembla::New<CanvasUpdateRegistry>();
        registry->layoutQueue = zembla::New<ElementQueue>();
        registry->graphicQueue = zembla::New<ElementQueue>();
        s_Instance = registry;
        if (s_CompareByAncestorCount.IsNull())
            s_CompareByAncestorCount = zembla::NewDelegate<zembla::Comparison<Ref<ICanvasElement>>>(
                nullptr, FindStaticMethod("CompareByAncestorCount", 2));
        zembla::Method* runPasses =
            zembla::FindMethod(zembla::ClassOf<CanvasUpdateRegistry>(), "RunPasses", 0, 1);
        Canvas::add_willRenderCanvases(zembla::NewDelegate<WillRenderCanvases>(registry, runPasses));
    }
    return s_Instance;
}

void CanvasUpdateRegistry::RegisterForLayoutRebuild(Ref<ICanvasElement> element)
{
    get_instance()->InternalRegisterForLayoutRebuild(element);
}

bool CanvasUpdateRegistry::TryRegisterForLayoutRebuild(Ref<ICanvasElement> element)
{
    return get_instance()->InternalRegisterForLayoutRebuild(element);
}

bool CanvasUpdateRegistry::RegisterForGraphicRebuild(Ref<ICanvasElement> element)
{
    return get_instance()->InternalRegisterForGraphicRebuild(element);
}

void CanvasUpdateRegistry::UnregisterFromRebuild(Ref<ICanvasElement> element)
{
    CanvasUpdateRegistry* registry = get_instance().Get();
    registry->InternalUnregisterFromLayout(element);
    registry->InternalUnregisterFromGraphic(element);
}

bool CanvasUpdateRegistry::IsInLayoutPass()
{
    return get_instance()->inLayoutPass;
}

bool CanvasUpdateRegistry::IsInGraphicPass()
{
    return get_instance()->inGraphicPass;
}

namespace
{
// Plain records (not engine objects) may define their own equality, as the
// layout rebuild records do (one per root): an equal one already queued
// counts as the element. Engine objects compare by identity, which the
// queue's membership test has answered.
bool HoldsEqualRecord(CanvasUpdateRegistry::ElementQueue* queue, const Ref<ICanvasElement>& element)
{
    zembla::Object* candidate = element.AsObject();
    if (zembla::ClassIsSubclassOf(candidate->GetManagedClass(), zembla::ClassOf<OrvexEngine::Object>(),
                                  false))
        return false;
    const int32_t count = queue->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        zembla::Object* queued = queue->get_Item(i).AsObject();
        if (queued != nullptr && queued->GetManagedClass() == candidate->GetManagedClass() &&
            candidate->Equals(Ref<zembla::Object>(queued)))
            return true;
    }
    return false;
}
} // namespace

bool CanvasUpdateRegistry::InternalRegisterForLayoutRebuild(Ref<ICanvasElement> element)
{
    if (element.IsNull())
        zembla::RaiseArgumentNullException("element");
    if (layoutQueue->Contains(element) || HoldsEqualRecord(layoutQueue.Get(), element))
        return false;
    if (inLayoutPass)
    {
        LogElementError(kLayoutDuringLayoutPass, element);
        return false;
    }
    layoutQueue->Add(element);
    return true;
}

bool CanvasUpdateRegistry::InternalRegisterForGraphicRebuild(Ref<ICanvasElement> element)
{
    if (element.IsNull())
        zembla::RaiseArgumentNullException("element");
    if (inGraphicPass)
    {
        LogElementError(kGraphicDuringGraphicPass, element);
        return false;
    }
    return graphicQueue->AddUnique(element);
}

void CanvasUpdateRegistry::InternalUnregisterFromLayout(Ref<ICanvasElement> element)
{
    if (inLayoutPass)
    {
        LogElementError(kUnregisterDuringPass, element);
        return;
    }
    element->OnLayoutPassDone();
    layoutQueue->Remove(element);
}

void CanvasUpdateRegistry::InternalUnregisterFromGraphic(Ref<ICanvasElement> element)
{
    if (inGraphicPass)
    {
        LogElementError(kUnregisterDuringPass, element);
        return;
    }
    element->OnGraphicPassDone();
    graphicQueue->Remove(element);
}

namespace
{
// The element interface of a queued object, and whether it is an engine
// object. Both are the same for every object of a class, so they are looked
// up once per class (the last class asked is kept: queues mostly hold one or
// two classes).
struct ElementClassInfo
{
    const zembla::Class* klass = nullptr;
    std::ptrdiff_t offset = 0;
    bool engineObject = false;
};

ElementClassInfo s_LastClassInfo;

void LookUpClassInfo(zembla::Object* object, const zembla::Class* klass)
{
    auto* element = dynamic_cast<ICanvasElement*>(object);
    s_LastClassInfo.offset = reinterpret_cast<char*>(element) - reinterpret_cast<char*>(object);
    s_LastClassInfo.engineObject = zembla::ClassIsSubclassOf(klass, zembla::ClassOf<Object>(), false);
    s_LastClassInfo.klass = klass;
}

// The kept answer's test stays inline; the look-up is out of line.
inline const ElementClassInfo& ClassInfoOf(zembla::Object* object)
{
    const zembla::Class* klass = object->GetManagedClass();
    if (klass != s_LastClassInfo.klass)
        LookUpClassInfo(object, klass);
    return s_LastClassInfo;
}

ICanvasElement* ElementAt(zembla::Object* object, std::ptrdiff_t offset)
{
    return reinterpret_cast<ICanvasElement*>(reinterpret_cast<char*>(object) + offset);
}

ICanvasElement* AsCanvasElement(zembla::Object* object)
{
    return ElementAt(object, ClassInfoOf(object).offset);
}

// A queue's elements resolved once per pass: the queue a pass walks cannot
// change while it runs (registrations and removals of its kind are refused),
// so the interface of each element and whether it is an engine object are
// looked up once, not at every stage. The queue keeps the elements alive.
struct ResolvedElement
{
    ICanvasElement* element;
    OrvexEngine::Object* engineObject;
    zembla::Object* object;
    // The layout order's key: the parents above the element's transform.
    int32_t ancestors;
};

void ResolveQueue(CanvasUpdateRegistry::ElementQueue* queue, std::vector<ResolvedElement>& resolved)
{
    resolved.clear();
    const int32_t count = queue->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        zembla::Object* object = queue->get_Item(i).AsObject();
        const ElementClassInfo& info = ClassInfoOf(object);
        resolved.push_back({ElementAt(object, info.offset),
                            info.engineObject ? static_cast<OrvexEngine::Object*>(object) : nullptr, object,
                            0});
    }
}

// The outermost pass reuses one buffer; a pass raised from inside another
// (an element forcing the canvas update) gets its own.
struct ResolvedBuffer
{
    static inline std::vector<ResolvedElement> s_Shared;
    static inline int s_Depth = 0;
    std::vector<ResolvedElement> own;
    std::vector<ResolvedElement>& elements;
    ResolvedBuffer() : elements(s_Depth == 0 ? s_Shared : own) { ++s_Depth; }
    ~ResolvedBuffer() { --s_Depth; }
};

// Engine objects are alive while not destroyed; any other element is alive.
bool IsElementAlive(const ResolvedElement& resolved)
{
    return resolved.engineObject == nullptr || OrvexEngine::Object::op_Implicit(resolved.engineObject);
}
} // namespace

int32_t CanvasUpdateRegistry::CountAncestors(Ref<Transform> transform)
{
    if (!OrvexEngine::Object::op_Implicit(transform.Get()))
        return 0;
    int32_t count = 0;
    for (Transform* parent = transform->get_parent(); OrvexEngine::Object::op_Implicit(parent);
         parent = parent->get_parent())
        ++count;
    return count;
}

int32_t CanvasUpdateRegistry::CompareByAncestorCount(Ref<ICanvasElement> a, Ref<ICanvasElement> b)
{
    return CountAncestors(AsCanvasElement(a.AsObject())->get_elementTransform()) -
           CountAncestors(AsCanvasElement(b.AsObject())->get_elementTransform());
}

// From the end, so that the element moved into a freed slot was visited.
void CanvasUpdateRegistry::DropInvalidElements()
{
    for (int32_t i = layoutQueue->get_Count() - 1; i >= 0; --i)
    {
        zembla::Object* object = layoutQueue->get_Item(i).AsObject();
        if (object == nullptr)
        {
            layoutQueue->RemoveAt(i);
            continue;
        }
        ICanvasElement* element = AsCanvasElement(object);
        if (element->IsElementDestroyed())
        {
            layoutQueue->RemoveAt(i);
            element->OnLayoutPassDone();
        }
    }
    for (int32_t i = graphicQueue->get_Count() - 1; i >= 0; --i)
    {
        zembla::Object* object = graphicQueue->get_Item(i).AsObject();
        if (object == nullptr)
        {
            graphicQueue->RemoveAt(i);
            continue;
        }
        ICanvasElement* element = AsCanvasElement(object);
        if (element->IsElementDestroyed())
        {
            graphicQueue->RemoveAt(i);
            element->OnGraphicPassDone();
        }
    }
}

namespace
{
// The layout queue in the order CompareByAncestorCount gives: each element's
// count is taken once, and the order is the one sorting the queue with the
// comparison gives (the same sort over the same keys). A queue already in
// order is left as it is. The resolved entries follow the queue's order.
void SortLayoutQueue(CanvasUpdateRegistry::ElementQueue* queue, std::vector<ResolvedElement>& resolved)
{
    for (ResolvedElement& entry : resolved)
        entry.ancestors = CanvasUpdateRegistry::CountAncestors(entry.element->get_elementTransform());
    const auto byAncestors = [](const ResolvedElement& a, const ResolvedElement& b)
    { return a.ancestors < b.ancestors; };
    if (std::is_sorted(resolved.begin(), resolved.end(), byAncestors))
        return;
    std::sort(resolved.begin(), resolved.end(), byAncestors);
    queue->Reorder(
        [&](int32_t i)
        { return Ref<ICanvasElement>::FromObjectUnchecked(resolved[static_cast<size_t>(i)].object); });
}

// An element's error is logged against its transform and the pass goes on.
void RebuildResolved(const std::vector<ResolvedElement>& resolved, CanvasUpdateStage first,
                     CanvasUpdateStage last, void (ICanvasElement::*done)())
{
    for (int32_t stage = static_cast<int32_t>(first); stage <= static_cast<int32_t>(last); ++stage)
    {
        for (const ResolvedElement& entry : resolved)
        {
            if (!IsElementAlive(entry))
                continue;
            try
            {
                entry.element->RebuildForStage(static_cast<CanvasUpdateStage>(stage));
            }
            catch (const zembla::ManagedThrow& thrown)
            {
                Debug::LogException(Ref<zembla::Exception>(thrown.GetException()),
                                    entry.element->get_elementTransform());
            }
        }
    }
    for (const ResolvedElement& entry : resolved)
        (entry.element->*done)();
}
} // namespace

void CanvasUpdateRegistry::RunPasses()
{
    PassFlagsGuard guard{this};
    DropInvalidElements();

    inLayoutPass = true;
    {
        ResolvedBuffer buffer;
        ResolveQueue(layoutQueue.Get(), buffer.elements);
        SortLayoutQueue(layoutQueue.Get(), buffer.elements);
        RebuildResolved(buffer.elements, CanvasUpdateStage::BeforeLayout, CanvasUpdateStage::AfterLayout,
                        &ICanvasElement::OnLayoutPassDone);
    }
    layoutQueue->Clear();
    inLayoutPass = false;

    ClipperRegistry::get_instance()->RunClipping();

    inGraphicPass = true;
    {
        ResolvedBuffer buffer;
        ResolveQueue(graphicQueue.Get(), buffer.elements);
        RebuildResolved(buffer.elements, CanvasUpdateStage::BeforeRender, CanvasUpdateStage::LateBeforeRender,
                        &ICanvasElement::OnGraphicPassDone);
    }
    graphicQueue->Clear();
    inGraphicPass = false;
}

void ZemblaDescribe(zembla::ClassBuilder<CanvasUpdateStage>& c)
{
    c.Name("OrvexEngine.UI", "CanvasUpdateStage").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(CanvasUpdateStage);

void ZemblaDescribe(zembla::ClassBuilder<ICanvasElement>& c)
{
    using E = ICanvasElement;
    c.Name("OrvexEngine.UI", "ICanvasElement").Image("OrvexEngine.UI").Flags(zembla::kTypeAttrPublic);
    constexpr uint32_t kAbstract =
        zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual | zembla::kMethodAttrAbstract;
    c.Method<&E::RebuildForStage>("RebuildForStage", kAbstract);
    c.Method<&E::get_elementTransform>("get_elementTransform", kAbstract | zembla::kMethodAttrSpecialName);
    c.Method<&E::OnLayoutPassDone>("OnLayoutPassDone", kAbstract);
    c.Method<&E::OnGraphicPassDone>("OnGraphicPassDone", kAbstract);
    c.Method<&E::IsElementDestroyed>("IsElementDestroyed", kAbstract);
}
ZEMBLA_REGISTER(ICanvasElement);

void ZemblaDescribe(zembla::ClassBuilder<CanvasUpdateRegistry>& c)
{
    using R = CanvasUpdateRegistry;
    c.Name("OrvexEngine.UI", "CanvasUpdateRegistry")
        .Image("OrvexEngine.UI")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, R, inLayoutPass, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, inGraphicPass, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, R, layoutQueue, zembla::kFieldAttrPrivate | zembla::kFieldAttrInitOnly);
    ZEMBLA_FIELD(c, R, graphicQueue, zembla::kFieldAttrPrivate | zembla::kFieldAttrInitOnly);
    c.StaticField("s_Instance", &R::s_Instance, zembla::kFieldAttrPrivate);
    c.StaticField("s_CompareByAncestorCount", &R::s_CompareByAncestorCount,
                  zembla::kFieldAttrPrivate | zembla::kFieldAttrInitOnly);
    constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Method<&R::get_instance>("get_instance", kStatic | zembla::kMethodAttrSpecialName);
    c.Method<&R::RegisterForLayoutRebuild>("RegisterForLayoutRebuild", kStatic);
    c.Method<&R::TryRegisterForLayoutRebuild>("TryRegisterForLayoutRebuild", kStatic);
    c.Method<&R::RegisterForGraphicRebuild>("RegisterForGraphicRebuild", kStatic);
    c.Method<&R::UnregisterFromRebuild>("UnregisterFromRebuild", kStatic);
    c.Method<&R::IsInLayoutPass>("IsInLayoutPass", kStatic);
    c.Method<&R::IsInGraphicPass>("IsInGraphicPass", kStatic);
    c.Method<&R::RunPasses>("RunPasses", zembla::kMethodAttrPrivate);
    c.Method<&R::CountAncestors>("CountAncestors", zembla::kMethodAttrPrivate | zembla::kMethodAttrStatic);
    c.Method<&R::CompareByAncestorCount>("CompareByAncestorCount",
                                         zembla::kMethodAttrPrivate | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(CanvasUpdateRegistry);
} // namespace OrvexEngine
