#include "scripts/sky/SetupTools.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/PlayerPrefs.h"
#include "scripts/SpriteKit/TextMesh.h"
#include "scripts/TextKit/TextKitBase.h"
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
    OrvexEngine::Object::DestroyImmediate(tool);
}

template<class T>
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

void PrefsResetKey::CheckResetKey()
{
    if (!OrvexEngine::Input::GetKey(String::FromUtf16(kPrefsResetKeyName)))
        return;
    OrvexEngine::PlayerPrefs::DeleteAll();
    print(String::FromUtf16(kPrefsClearedMessage));
}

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

void ZemblaDescribe(zembla::ClassBuilder<PrefsResetKey>& c)
{
    c.Name("", "PrefsResetKey").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&PrefsResetKey::CheckResetKey>("CheckResetKey", kVirtual);
    c.Method<&PrefsResetKey::CheckResetKey>("Update", kVirtual);
}
ZEMBLA_REGISTER(PrefsResetKey);
} // namespace app_scripts
