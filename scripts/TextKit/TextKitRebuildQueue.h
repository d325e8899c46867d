#pragma once

// TextKitRebuildQueue: the texts whose layout or geometry must be rebuilt,
// each at most once per queue, rebuilt together just before a camera renders
// (the queue adds its flush to the camera pre-render callback when it is
// first made). TextKitEvents: the kit's static event lists, through which
// assets, materials and texts announce their changes. Main thread only.

#include "Platform/Zembla/corlib/Dictionary.h"
#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Material.h"
#include "scripts/TextKit/TextKitActionList.h"
#include "scripts/TextKit/TextKitBase.h"

#include <cstdint>

namespace text_kit
{
class TextKitRebuildQueue : public zembla::Object
{
    ZEMBLA_CLASS(TextKitRebuildQueue, zembla::Object)
public:
    using TextList = zembla::List<zembla::Ref<TextKitBase>>;
    using IdLookup = zembla::Dictionary<int32_t, int32_t>;

    void Ctor();

    // The queue, made (and its flush hooked to the camera) on first use.
    static zembla::Ref<TextKitRebuildQueue> get_sharedInstance();
    // False when the text is queued already.
    static bool RegisterForLayout(zembla::Ref<TextKitBase> text);
    static bool RegisterForGraphic(zembla::Ref<TextKitBase> text);
    // Off the graphic queue, then off the layout queue; a text in neither is
    // left alone.
    static void Unregister(zembla::Ref<TextKitBase> text);
    // Rebuilds the layout queue at the before-layout stage (texts queued
    // meanwhile included), then the graphic queue at the before-render
    // stage, and empties both. A text destroyed since it was queued is
    // skipped.
    static void FlushBeforeRender(zembla::Ref<OrvexEngine::Camera> camera);

    static zembla::Ref<TextKitRebuildQueue> s_sharedInstance;
    zembla::Ref<TextList> layoutQueue;
    zembla::Ref<IdLookup> layoutLookup;
    zembla::Ref<TextList> graphicQueue;
    zembla::Ref<IdLookup> graphicLookup;

private:
    static bool Register(zembla::Ref<TextList> queue, zembla::Ref<IdLookup> lookup,
                         zembla::Ref<TextKitBase> text);
    static void Drop(zembla::Ref<TextList> queue, zembla::Ref<IdLookup> lookup,
                     zembla::Ref<TextKitBase> text);
    static void Flush(zembla::Ref<TextList> queue, zembla::Ref<IdLookup> lookup,
                      OrvexEngine::CanvasUpdateStage stage);
};

// What a long task reports: its kind with a progress or a payload.
class TextKitProgressArgs : public zembla::Object
{
    ZEMBLA_CLASS(TextKitProgressArgs, zembla::Object)
public:
    void Ctor(int32_t kindValue, float progressValue)
    {
        kind = kindValue;
        progress = progressValue;
    }
    void Ctor(int32_t kindValue, zembla::Ref<zembla::Object> payloadValue)
    {
        kind = kindValue;
        payload = payloadValue;
    }

    int32_t kind;
    float progress;
    zembla::Ref<zembla::Object> payload;
};

// The kit's twelve event lists, made once; each Raise passes its values to
// the list's listeners in their order.
class TextKitEvents : public zembla::Object
{
    ZEMBLA_CLASS(TextKitEvents, zembla::Object)
public:
    using Material = OrvexEngine::Material;
    template <class... T> using Event = zembla::Ref<TextKitActionList<T...>>;

    static void RaiseProgress(zembla::Ref<zembla::Object> sender, zembla::Ref<TextKitProgressArgs> args);
    static void RaiseMaterialChanged(bool flag, zembla::Ref<Material> material);
    static void RaiseFontChanged(bool flag, zembla::Ref<TextKitFontAsset> font);
    static void RaiseAssetChanged(bool flag, zembla::Ref<OrvexEngine::Object> asset);
    static void Raise3DTextChanged(bool flag, zembla::Ref<TextKitBase> text);
    static void RaiseMaterialPairChanged(zembla::Ref<OrvexEngine::GameObject> owner,
                                         zembla::Ref<Material> first, zembla::Ref<Material> second);
    static void RaiseStylesChanged(bool flag);
    static void RaiseUITextChanged(bool flag, zembla::Ref<TextKitBase> text);
    static void RaiseBaseMaterialChanged(zembla::Ref<Material> material);
    static void RaiseBeforeRender();
    static void RaiseTextChanged(zembla::Ref<OrvexEngine::Object> text);

    // Makes the lists when they are not made yet.
    static void EnsureLists();

    static Event<zembla::Ref<zembla::Object>, zembla::Ref<TextKitProgressArgs>> OnProgress;
    static Event<bool, zembla::Ref<Material>> OnMaterialChanged;
    static Event<bool, zembla::Ref<TextKitFontAsset>> OnFontChanged;
    static Event<bool, zembla::Ref<OrvexEngine::Object>> OnAssetChanged;
    static Event<bool, zembla::Ref<TextKitBase>> On3DTextChanged;
    static Event<zembla::Ref<OrvexEngine::GameObject>, zembla::Ref<Material>, zembla::Ref<Material>>
        OnMaterialPairChanged;
    static Event<bool> OnStylesChanged;
    static Event<bool, zembla::Ref<TextKitBase>> OnUITextChanged;
    static Event<zembla::Ref<Material>> OnBaseMaterialChanged;
    static Event<> OnBeforeRender;
    static Event<zembla::Ref<OrvexEngine::Object>> OnTextChanged;
    static Event<> OnSpare;
};
} // namespace text_kit
