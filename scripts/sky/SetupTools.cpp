/*
 * Holds scene preparation tools for the editor and a key that clears the preferences. Each editor
 * tool returns at once unless EditingScene holds, goes over the components below its own object,
 * and ends in FinishEditorTool, which logs and removes it. The largest of them, FadeListCollector,
 * fills the lists of each FadeTweenEffect it finds in four independent steps. PrefsResetKey shares
 * none of this and polls its key from Update.
 */
#include "scripts/sky/SetupTools.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/PlayerPrefs.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/SpriteKit/BaseSprite.h"
#include "scripts/SpriteKit/TextMesh.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/SkyConstants.h"

namespace app_scripts
{
using zembla::Ref;
using zembla::String;

namespace
{
constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;

// The editor tools act only in the editor outside play mode.
bool EditingScene()
{
    return OrvexEngine::Application::get_isEditor() && !OrvexEngine::Application::get_isPlaying();
}

// The closing step of an editor tool: the log line, then its own removal.
void FinishEditorTool(OrvexEngine::MonoBehaviour* tool)
{
    OrvexEngine::MonoBehaviour::print(String::FromUtf16(kEditorHelperDoneMessage));
    // Destroys the calling component at once, so this has to be the last thing a tool does.
    OrvexEngine::Object::DestroyImmediate(tool);
}

// Looks components up by the runtime type of T. The result is typed as plain Component, and
// callers may cast each element to T because nothing else passes the lookup.
template <class T>
Ref<OrvexEngine::ManagedArray<OrvexEngine::Component>> ComponentsBelow(OrvexEngine::Component* self)
{
    return Ref<OrvexEngine::ManagedArray<OrvexEngine::Component>>(
        self->GetComponentsInChildren(OrvexEngine::TypeOf<T>()));
}

void NameAfterText(OrvexEngine::Component* holder, const Ref<String>& text)
{
    holder->get_gameObject()->set_name(String::Concat(String::FromUtf16(kTextObjectNamePrefix), text).Get());
}
} // namespace

void TextObjectNamer::NameTextObjects()
{
    if (!EditingScene())
        return;
    for (const Ref<OrvexEngine::Component>& found : *ComponentsBelow<sprite_kit::zorpTextMesh>(this))
    {
        auto* mesh = static_cast<sprite_kit::zorpTextMesh*>(found.Get());
        NameAfterText(mesh, mesh->get_Text());
    }
    // Runs second, so an object that carries both kinds of text ends up named after the
    // TextKitBase one.
    for (const Ref<OrvexEngine::Component>& found : *ComponentsBelow<text_kit::TextKitBase>(this))
    {
        auto* text = static_cast<text_kit::TextKitBase*>(found.Get());
        NameAfterText(text, text->get_text());
    }
    FinishEditorTool(this);
}

void TextScanProbe::ScanTexts()
{
    if (!EditingScene())
        return;
    // Visits the texts and changes nothing.
    for (const Ref<OrvexEngine::Component>& found : *ComponentsBelow<text_kit::TextKitBase>(this))
        (void)found;
    FinishEditorTool(this);
}

void FadeListCollector::CollectAll()
{
    if (!EditingScene())
        return;
    Ref<OrvexEngine::ManagedArray<FadeTweenEffect>> effects(GetComponentsInChildren<FadeTweenEffect>());
    // Each effect gets the lists of its own subtree, so when one effect sits below another, the
    // lower one's items are in the lists of both.
    for (const Ref<FadeTweenEffect>& effect : *effects)
        CollectFor(Ref<OrvexEngine::GameObject>(effect->get_gameObject()), effect);
    FinishEditorTool(this);
}

// Each step replaces a list of the effect, so a repeated run does not pile up entries. The counts
// belong to the tool and are overwritten for each effect, so they describe only the one handled
// last.
void FadeListCollector::CollectFor(Object object, Effect effect)
{
    spriteCount = 0;
    textMeshCount = 0;
    CollectSprites(object, effect);
    CollectTextMeshes(object, effect);
    CollectTexts(object, effect);
    CollectRendererObjects(object, effect);
}

void FadeListCollector::CollectSprites(Object object, Effect effect)
{
    effect->sprites = object->GetComponentsInChildren<sprite_kit::zorpBaseSprite>();
    spriteCount = effect->sprites->Length();
}

void FadeListCollector::CollectTextMeshes(Object object, Effect effect)
{
    effect->textMeshes = object->GetComponentsInChildren<sprite_kit::zorpTextMesh>();
    textMeshCount = effect->textMeshes->Length();
}

void FadeListCollector::CollectRendererObjects(Object object, Effect effect)
{
    // An object that shares a sprite, text mesh or text with another item, or
    // one of those without a renderer, would throw a count by subtraction off:
    // the plain renderers are counted themselves.
    Ref<OrvexEngine::ManagedArray<OrvexEngine::Renderer>> renderers(
        object->GetComponentsInChildren<OrvexEngine::Renderer>());
    // An object with one of these three components is already covered by the effect's other lists
    // and would otherwise be listed twice.
    auto plain = [](const Ref<OrvexEngine::Renderer>& renderer)
    {
        OrvexEngine::GameObject* holder = renderer->get_gameObject();
        return holder->GetComponent<sprite_kit::zorpBaseSprite>() == nullptr &&
               holder->GetComponent<sprite_kit::zorpTextMesh>() == nullptr &&
               holder->GetComponent<text_kit::TextKitBase>() == nullptr;
    };
    // The managed array has a fixed length, so one pass counts and a second one fills. With five
    // renderers, one on a sprite and one on a text, count is 3 and the indices used are 0 to 2;
    // both passes need the same test for the indices to fit the length.
    int32_t count = 0;
    for (const Ref<OrvexEngine::Renderer>& renderer : *renderers)
        count += plain(renderer) ? 1 : 0;
    auto objects = zembla::Array<Ref<OrvexEngine::GameObject>>::New(count);
    int32_t next = 0;
    for (const Ref<OrvexEngine::Renderer>& renderer : *renderers)
    {
        if (plain(renderer))
            (*objects)[next++] = renderer->get_gameObject();
    }
    effect->rendererObjects = objects;
}

void FadeListCollector::CollectTexts(Object object, Effect effect)
{
    effect->texts = object->GetComponentsInChildren<text_kit::TextKitBase>();
    textCount = effect->texts->Length();
}

// There is no EditingScene test, so this also works in play. GetKey stays true while the key is
// held, so the clearing and the log line repeat on each call until it is released. The records of
// SettingsScreen go too, but its fields stay in memory and its next SaveSettings writes them back.
void PrefsResetKey::CheckResetKey()
{
    if (!OrvexEngine::Input::GetKey(String::FromUtf16(kPrefsResetKeyName)))
        return;
    OrvexEngine::PlayerPrefs::DeleteAll();
    print(String::FromUtf16(kPrefsClearedMessage));
}

// NameTextObjects is registered twice, under its own name and as Start, so the start-up message
// and a call by name reach the same code.
void ZemblaDescribe(zembla::ClassBuilder<TextObjectNamer>& c)
{
    c.Name("", "TextObjectNamer").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&TextObjectNamer::NameTextObjects>("NameTextObjects", kVirtual);
    c.Method<&TextObjectNamer::NameTextObjects>("Start", kVirtual);
}
ZEMBLA_REGISTER(TextObjectNamer);

void ZemblaDescribe(zembla::ClassBuilder<TextScanProbe>& c)
{
    c.Name("", "TextScanProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&TextScanProbe::ScanTexts>("ScanTexts", kVirtual);
    c.Method<&TextScanProbe::ScanTexts>("Start", kVirtual);
}
ZEMBLA_REGISTER(TextScanProbe);

void ZemblaDescribe(zembla::ClassBuilder<FadeListCollector>& c)
{
    c.Name("", "FadeListCollector").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, FadeListCollector, spriteCount, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, FadeListCollector, textMeshCount, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, FadeListCollector, textCount, zembla::kFieldAttrPublic);
    c.Method<&FadeListCollector::CollectAll>("CollectAll", kVirtual);
    c.Method<&FadeListCollector::CollectFor>("CollectFor", kVirtual);
    c.Method<&FadeListCollector::CollectSprites>("CollectSprites", kVirtual);
    c.Method<&FadeListCollector::CollectTextMeshes>("CollectTextMeshes", kVirtual);
    c.Method<&FadeListCollector::CollectRendererObjects>("CollectRendererObjects", kVirtual);
    c.Method<&FadeListCollector::CollectTexts>("CollectTexts", kVirtual);
    c.Method<&FadeListCollector::CollectAll>("Start", kVirtual);
}
ZEMBLA_REGISTER(FadeListCollector);

void ZemblaDescribe(zembla::ClassBuilder<PrefsResetKey>& c)
{
    c.Name("", "PrefsResetKey").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&PrefsResetKey::CheckResetKey>("CheckResetKey", kVirtual);
    c.Method<&PrefsResetKey::CheckResetKey>("Update", kVirtual);
}
ZEMBLA_REGISTER(PrefsResetKey);
} // namespace app_scripts
