#include "Tools/SampleData/DefaultSkin.h"

#include "Tools/SampleData/SampleData.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Text/Font/Font.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"
#include "managed/OrvexEngine/GUISkin.h"
#include "managed/OrvexEngine/TextMesh.h"

bool MakeDefaultSkinScript(OwnedObjects& owned, std::vector<SampleScriptAsset>& scripts, std::string& error)
{
    MonoScript& script = static_cast<MonoScript&>(*owned.Produce(MonoScript::kClassID));
    script.Init(EngineString(), "GUISkin", "OrvexEngine", "OrvexEngine.dll", false);
    script.SetName("GUISkin");
    script.RebuildCacheFromNames();
    if (script.GetScriptClass() == nullptr)
    {
        error = "no script class GUISkin in OrvexEngine.dll";
        return false;
    }
    scripts.push_back({&script, kDefaultSkinScriptPathID});
    return true;
}

bool DefaultSkinWriter::Add(LiveObjectFileWriter& writer, OwnedObjects& owned,
                            const SampleScriptAsset& script, TextRenderingPrivate::Font& font,
                            std::string& error)
{
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*owned.Produce(MonoBehaviour::kClassID));
    behaviour.SetupScript(script.script->GetInstanceID(), script.script->GetScriptClass(), script.script);
    behaviour.SetName(kDefaultSkinName);
    auto* skin = static_cast<OrvexEngine::GUISkin*>(ToManagedObject(behaviour.GetInstance()));
    if (skin == nullptr)
    {
        error = "cannot make the default GUI skin";
        return false;
    }
    m_Skin = skin;
    auto* managedFont = static_cast<OrvexEngine::Font*>(ToManagedObject(ScriptingWrapperFor(&font)));
    if (managedFont == nullptr)
    {
        error = "the built-in font has no managed side for the default GUI skin";
        return false;
    }
    skin->set_font(zembla::Ref<OrvexEngine::Font>(managedFont));
    // Every slot filled, each style named after it.
    skin->RebuildStyleTable();
    writer.MapExternalReference(script.script->GetInstanceID(), writer.AddExternal(kSampleScriptsFile),
                                script.pathID);
    writer.Add(behaviour, kDefaultSkinPathID);
    return true;
}

DefaultSkinWriter::~DefaultSkinWriter()
{
    if (m_Skin == nullptr)
        return;
    auto* skin = static_cast<OrvexEngine::GUISkin*>(m_Skin);
    for (int32_t i = 0; i < OrvexEngine::GUISkin::kBuiltinStyleCount; ++i)
    {
        if (!skin->Slot(i).IsNull())
            skin->Slot(i)->Cleanup();
    }
}
