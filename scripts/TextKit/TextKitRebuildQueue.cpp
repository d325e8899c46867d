/*
 * Gathers texts whose layout or graphic has gone stale and rebuilds them together before a camera
 * renders. Registering puts a text in a list and its instance ID in the lookup beside it; the list
 * keeps the order, the lookup refuses repeats, and the two must change together. The first use of
 * get_sharedInstance makes the queue and hooks its flush to the camera. The event half keeps
 * static lists that EnsureLists makes on demand, so a raise may come first. The describe functions
 * give the runtime its member names, among them the one the hook is looked up by.
 */
#include "scripts/TextKit/TextKitRebuildQueue.h"

namespace text_kit
{
using zembla::Ref;

// Null until get_sharedInstance runs. The camera hook is added in the same branch that fills this,
// so setting it back to null would add a second hook at the next use.
Ref<TextKitRebuildQueue> TextKitRebuildQueue::s_sharedInstance;

// Makes both pairs at once, because Register, Drop and Flush use the list and the lookup they are
// handed without a null check.
void TextKitRebuildQueue::Ctor()
{
    layoutQueue = zembla::New<TextList>();
    layoutLookup = zembla::New<IdLookup>();
    graphicQueue = zembla::New<TextList>();
    graphicLookup = zembla::New<IdLookup>();
}

Ref<TextKitRebuildQueue> TextKitRebuildQueue::get_sharedInstance()
{
    if (s_sharedInstance == nullptr)
    {
        s_sharedInstance = zembla::New<TextKitRebuildQueue>();
        // The lookup goes by string and needs both binding flags to match, so the name and the
        // static and public attributes given in ZemblaDescribe below have to stay in step with
        // this call.
        zembla::Method* flush =
            zembla::FindMethodByName(zembla::ClassOf<TextKitRebuildQueue>(), "FlushBeforeRender",
                                     zembla::kBindingStatic | zembla::kBindingPublic);
        // The target is null because the flush is a static method; it finds the queue through
        // get_sharedInstance by itself.
        Ref<zembla::Delegate> callback =
            zembla::NewDelegate(zembla::ClassOf<OrvexEngine::CameraCallback>(), nullptr, flush);
        // Combine returns the joined delegate, so the result has to be stored back. Storing the
        // callback alone would drop the listeners that were hooked before.
        OrvexEngine::Camera::onPreRender = Ref<OrvexEngine::CameraCallback>::FromObjectUnchecked(
            zembla::Delegate::Combine(Ref<zembla::Delegate>(OrvexEngine::Camera::onPreRender.Get()), callback)
                .AsObject());
    }
    return s_sharedInstance;
}

bool TextKitRebuildQueue::Register(Ref<TextList> queue, Ref<IdLookup> lookup, Ref<TextKitBase> text)
{
    const int32_t id = text->GetInstanceID();
    if (lookup->ContainsKey(id))
        return false;
    // Used as a set: the key is what counts, and the value just repeats it.
    lookup->set_Item(id, id);
    queue->Add(text);
    return true;
}

// Undoes Register. Both halves must go: an ID left in the lookup would make Register refuse the
// text until the next flush clears it.
void TextKitRebuildQueue::Drop(Ref<TextList> queue, Ref<IdLookup> lookup, Ref<TextKitBase> text)
{
    const int32_t id = text->GetInstanceID();
    // The first entry of the text; a text queued once has only that one.
    for (int32_t i = 0; i < queue->get_Count(); ++i)
    {
        if (queue->get_Item(i).Get() == text.Get())
        {
            queue->RemoveAt(i);
            break;
        }
    }
    lookup->Remove(id);
}

// The lookup stays filled during the loop. A text already in this queue that registers again while
// the pass runs is therefore refused, and just texts new to the queue lengthen the loop.
void TextKitRebuildQueue::Flush(Ref<TextList> queue, Ref<IdLookup> lookup,
                                OrvexEngine::CanvasUpdateStage stage)
{
    // The count is read again every step: a text queued by a rebuild is
    // rebuilt in this pass.
    for (int32_t i = 0; i < queue->get_Count(); ++i)
    {
        Ref<TextKitBase> text = queue->get_Item(i);
        // The second test asks the engine whether the object is still alive, since a reference can
        // outlast the object it wraps.
        if (text != nullptr && OrvexEngine::Object::op_Implicit(text.Get()))
            text->RebuildForStage(stage);
    }
    if (queue->get_Count() != 0)
    {
        // List and lookup are emptied together, after the loop. Clearing the list alone would
        // leave IDs that block their texts from registering again.
        queue->Clear();
        lookup->Clear();
    }
}

bool TextKitRebuildQueue::RegisterForLayout(Ref<TextKitBase> text)
{
    Ref<TextKitRebuildQueue> queue = get_sharedInstance();
    return Register(queue->layoutQueue, queue->layoutLookup, text);
}

bool TextKitRebuildQueue::RegisterForGraphic(Ref<TextKitBase> text)
{
    Ref<TextKitRebuildQueue> queue = get_sharedInstance();
    return Register(queue->graphicQueue, queue->graphicLookup, text);
}

// Tries both queues, since a text may wait in the two at once, each with its own lookup.
void TextKitRebuildQueue::Unregister(Ref<TextKitBase> text)
{
    Ref<TextKitRebuildQueue> queue = get_sharedInstance();
    Drop(queue->graphicQueue, queue->graphicLookup, text);
    Drop(queue->layoutQueue, queue->layoutLookup, text);
}

// The camera is not looked at. With several cameras the first one to render empties the queues,
// and the later ones find just what was registered since.
void TextKitRebuildQueue::FlushBeforeRender(Ref<OrvexEngine::Camera>)
{
    Ref<TextKitRebuildQueue> queue = get_sharedInstance();
    // Layout goes first so that a text which registers for graphic while its layout is rebuilt is
    // still caught by the graphic pass below.
    Flush(queue->layoutQueue, queue->layoutLookup, OrvexEngine::CanvasUpdateStage::BeforeLayout);
    Flush(queue->graphicQueue, queue->graphicLookup, OrvexEngine::CanvasUpdateStage::BeforeRender);
}

// ---- events --------------------------------------------------------------------

TextKitEvents::Event<Ref<zembla::Object>, Ref<TextKitProgressArgs>> TextKitEvents::OnProgress;
TextKitEvents::Event<bool, Ref<OrvexEngine::Material>> TextKitEvents::OnMaterialChanged;
TextKitEvents::Event<bool, Ref<TextKitFontAsset>> TextKitEvents::OnFontChanged;
TextKitEvents::Event<bool, Ref<OrvexEngine::Object>> TextKitEvents::OnAssetChanged;
TextKitEvents::Event<bool, Ref<TextKitBase>> TextKitEvents::On3DTextChanged;
TextKitEvents::Event<Ref<OrvexEngine::GameObject>, Ref<OrvexEngine::Material>, Ref<OrvexEngine::Material>>
    TextKitEvents::OnMaterialPairChanged;
TextKitEvents::Event<bool> TextKitEvents::OnStylesChanged;
TextKitEvents::Event<bool, Ref<TextKitBase>> TextKitEvents::OnUITextChanged;
TextKitEvents::Event<Ref<OrvexEngine::Material>> TextKitEvents::OnBaseMaterialChanged;
TextKitEvents::Event<> TextKitEvents::OnBeforeRender;
TextKitEvents::Event<Ref<OrvexEngine::Object>> TextKitEvents::OnTextChanged;
// No Raise method uses this list; EnsureLists reads it as the mark that the whole set exists.
TextKitEvents::Event<> TextKitEvents::OnSpare;

namespace
{
// Leaves a list that exists untouched, so listeners already added to it are kept.
template <class... T> void Make(TextKitEvents::Event<T...>& list)
{
    if (list == nullptr)
        list = zembla::New<TextKitActionList<T...>>();
}
} // namespace

void TextKitEvents::EnsureLists()
{
    // OnSpare is made last, so once it is set the others are set too. A new list has to be made
    // before it, or this early return could skip the new one.
    if (OnSpare != nullptr)
        return;
    Make(OnProgress);
    Make(OnMaterialChanged);
    Make(OnFontChanged);
    Make(OnAssetChanged);
    Make(On3DTextChanged);
    Make(OnMaterialPairChanged);
    Make(OnStylesChanged);
    Make(OnUITextChanged);
    Make(OnBaseMaterialChanged);
    Make(OnBeforeRender);
    Make(OnTextChanged);
    Make(OnSpare);
}

// Like the other Raise methods, it makes the lists first, because a raise can be the first use of
// the class and the call below needs a list.
void TextKitEvents::RaiseProgress(Ref<zembla::Object> sender, Ref<TextKitProgressArgs> args)
{
    EnsureLists();
    OnProgress->Call(sender, args);
}

void TextKitEvents::RaiseMaterialChanged(bool flag, Ref<Material> material)
{
    EnsureLists();
    OnMaterialChanged->Call(flag, material);
}

void TextKitEvents::RaiseFontChanged(bool flag, Ref<TextKitFontAsset> font)
{
    EnsureLists();
    OnFontChanged->Call(flag, font);
}

void TextKitEvents::RaiseAssetChanged(bool flag, Ref<OrvexEngine::Object> asset)
{
    EnsureLists();
    OnAssetChanged->Call(flag, asset);
}

void TextKitEvents::Raise3DTextChanged(bool flag, Ref<TextKitBase> text)
{
    EnsureLists();
    On3DTextChanged->Call(flag, text);
}

void TextKitEvents::RaiseMaterialPairChanged(Ref<OrvexEngine::GameObject> owner, Ref<Material> first,
                                             Ref<Material> second)
{
    EnsureLists();
    OnMaterialPairChanged->Call(owner, first, second);
}

void TextKitEvents::RaiseStylesChanged(bool flag)
{
    EnsureLists();
    OnStylesChanged->Call(flag);
}

void TextKitEvents::RaiseUITextChanged(bool flag, Ref<TextKitBase> text)
{
    EnsureLists();
    OnUITextChanged->Call(flag, text);
}

void TextKitEvents::RaiseBaseMaterialChanged(Ref<Material> material)
{
    EnsureLists();
    OnBaseMaterialChanged->Call(material);
}

void TextKitEvents::RaiseBeforeRender()
{
    EnsureLists();
    OnBeforeRender->Call();
}

void TextKitEvents::RaiseTextChanged(Ref<OrvexEngine::Object> text)
{
    EnsureLists();
    OnTextChanged->Call(text);
}

// ---- description ---------------------------------------------------------------

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
// Carries no static bit; what makes these fields static is the StaticField call they are passed
// to.
constexpr uint32_t kStaticField = zembla::kFieldAttrPublic;
// Both bits are needed: the flush is looked up as static and public.
constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<TextKitRebuildQueue>& c)
{
    using Q = TextKitRebuildQueue;
    c.Name("", "TextKitRebuildQueue").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("s_sharedInstance", &Q::s_sharedInstance, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Q, layoutQueue, kPublic);
    ZEMBLA_FIELD(c, Q, layoutLookup, kPublic);
    ZEMBLA_FIELD(c, Q, graphicQueue, kPublic);
    ZEMBLA_FIELD(c, Q, graphicLookup, kPublic);
    c.Method<&Q::get_sharedInstance>("get_sharedInstance", kStatic);
    c.Method<&Q::RegisterForLayout>("RegisterForLayout", kStatic);
    c.Method<&Q::RegisterForGraphic>("RegisterForGraphic", kStatic);
    c.Method<&Q::Unregister>("Unregister", kStatic);
    c.Method<&Q::FlushBeforeRender>("FlushBeforeRender", kStatic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitProgressArgs>& c)
{
    using A = TextKitProgressArgs;
    c.Name("", "TextKitProgressArgs").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, A, kind, kPublic);
    ZEMBLA_FIELD(c, A, progress, kPublic);
    ZEMBLA_FIELD(c, A, payload, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitEvents>& c)
{
    using E = TextKitEvents;
    // Abstract and sealed together are how the runtime's type attributes express a static class,
    // one that is neither instantiated nor derived from.
    c.Name("", "TextKitEvents")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract | zembla::kTypeAttrSealed);
    c.StaticField("OnProgress", &E::OnProgress, kStaticField);
    c.StaticField("OnMaterialChanged", &E::OnMaterialChanged, kStaticField);
    c.StaticField("OnFontChanged", &E::OnFontChanged, kStaticField);
    c.StaticField("OnAssetChanged", &E::OnAssetChanged, kStaticField);
    c.StaticField("On3DTextChanged", &E::On3DTextChanged, kStaticField);
    c.StaticField("OnMaterialPairChanged", &E::OnMaterialPairChanged, kStaticField);
    c.StaticField("OnStylesChanged", &E::OnStylesChanged, kStaticField);
    c.StaticField("OnUITextChanged", &E::OnUITextChanged, kStaticField);
    c.StaticField("OnBaseMaterialChanged", &E::OnBaseMaterialChanged, kStaticField);
    c.StaticField("OnBeforeRender", &E::OnBeforeRender, kStaticField);
    c.StaticField("OnTextChanged", &E::OnTextChanged, kStaticField);
    c.StaticField("OnSpare", &E::OnSpare, kStaticField);
    c.Method<&E::RaiseProgress>("RaiseProgress", kStatic);
    c.Method<&E::RaiseMaterialChanged>("RaiseMaterialChanged", kStatic);
    c.Method<&E::RaiseFontChanged>("RaiseFontChanged", kStatic);
    c.Method<&E::RaiseAssetChanged>("RaiseAssetChanged", kStatic);
    c.Method<&E::Raise3DTextChanged>("Raise3DTextChanged", kStatic);
    c.Method<&E::RaiseMaterialPairChanged>("RaiseMaterialPairChanged", kStatic);
    c.Method<&E::RaiseStylesChanged>("RaiseStylesChanged", kStatic);
    c.Method<&E::RaiseUITextChanged>("RaiseUITextChanged", kStatic);
    c.Method<&E::RaiseBaseMaterialChanged>("RaiseBaseMaterialChanged", kStatic);
    c.Method<&E::RaiseBeforeRender>("RaiseBeforeRender", kStatic);
    c.Method<&E::RaiseTextChanged>("RaiseTextChanged", kStatic);
}

ZEMBLA_REGISTER(TextKitRebuildQueue);
ZEMBLA_REGISTER(TextKitProgressArgs);
ZEMBLA_REGISTER(TextKitEvents);
} // namespace text_kit
