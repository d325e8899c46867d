/*
 * Keeps the stored identity of a managed class and links it to the live class through a
 * reference-counted cache entry. The names come from a file through the transfer functions, or
 * from Init for a script made at run time. AwakeAfterLoad then looks the class up by assembly,
 * namespace and name and retains an entry, which GetScriptClass and GetScriptType read. A static
 * object registers the script classes and lets the reader link behaviours to their scripts.
 */
#include "Runtime/Mono/Scripts/MonoScript.h"

#include <type_traits>

#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/MonoScriptCache.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/Persistent/ScriptBehaviourHooks.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"

namespace
{
constexpr int kMonoScriptVersion = 4;
// Tested as a bit of the awake mode. The creation mode below is 4, and 4 & 2 is 0, so a newly
// created script does build its cache.
constexpr int kAwakeModeSkipsCacheRebuild = 2;
constexpr int kAwakeFromCreation = 4;

// Old files name the assembly by an identifier instead of its file name.
void ConvertAssemblyIdentifier(EngineString& assemblyName, EngineString& namespaze)
{
    // Two identifiers have fixed results that also replace the namespace. Any other one is
    // wrapped: "CSharp" becomes "Assembly - CSharp.dll" and the namespace stays as read.
    if (assemblyName == "Orvex Engine Special")
    {
        assemblyName = "OrvexEngine.dll";
        namespaze = "OrvexEngine";
    }
    else if (assemblyName == "Orvex Editor Special")
    {
        assemblyName = "OrvexEditor.dll";
        namespaze = "OrvexEditor";
    }
    else
        assemblyName = "Assembly - " + assemblyName + ".dll";
}

// Gives null both for no object and for one of another class, so callers have a single case to
// handle.
MonoScript* AsScript(Object* object)
{
    return object != nullptr && object->GetClassID() == MonoScript::kClassID
               ? static_cast<MonoScript*>(object)
               : nullptr;
}

void HookLinkScript(Object& behaviour, int32_t scriptID, Object* object)
{
    // If the object is missing or no script, the behaviour still receives the script ID, with a
    // null class and a null script.
    MonoScript* script = AsScript(object);
    static_cast<MonoBehaviour&>(behaviour).SetupScript(
        scriptID, script != nullptr ? script->GetScriptClass() : nullptr, script);
}

int32_t HookScriptInstanceID(const Object& behaviour)
{
    return static_cast<const MonoBehaviour&>(behaviour).GetScriptInstanceID();
}

bool HookScriptFullName(const Object& object, EngineString& name)
{
    // The name is left untouched when false is returned.
    if (object.GetClassID() != MonoScript::kClassID)
        return false;
    name = static_cast<const MonoScript&>(object).GetFullName();
    return true;
}

// The script classes' registration rows and the reader's behaviour hooks:
// installed before the class list runs, in a unit every program with a
// scripting manager links.
struct ScriptClassRegistration
{
    ScriptClassRegistration()
    {
        SetScriptBehaviourHooks(
            ScriptBehaviourHooks{&HookLinkScript, &HookScriptInstanceID, &HookScriptFullName});
        InstallPlayerClassCallbacks(TextAsset::kClassID, &TextAsset::RegisterClass, nullptr, nullptr,
                                    nullptr);
        InstallPlayerClassCallbacks(MonoScript::kClassID, &MonoScript::RegisterClass, nullptr, nullptr,
                                    nullptr);
        InstallPlayerClassCallbacks(MonoBehaviour::kClassID, &MonoBehaviour::RegisterClass,
                                    &MonoBehaviour::InitializeClass, nullptr, &MonoBehaviour::CleanupClass);
    }
} s_ScriptClassRegistration;
} // namespace

MonoScript::MonoScript(MemoryLabel label, CreationMode mode)
    : TextAsset(label, mode), m_ExecutionOrder(0), m_ScriptCache(nullptr), m_IsEditorScript(false)
{
}

MonoScript::~MonoScript()
{
    // Does nothing if CleanupBeforeDestroy ran already; otherwise the reference would be lost with
    // the object.
    ReleaseCache();
}

// Gives back this script's reference. Clearing the pointer makes a repeated call harmless, which
// both cleanup paths and RebuildCache count on.
void MonoScript::ReleaseCache()
{
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    m_ScriptCache = nullptr;
}

void MonoScript::CleanupBeforeDestroy()
{
    ReleaseCache();
    TextAsset::CleanupBeforeDestroy();
}

void MonoScript::AwakeAfterLoad(int awakeMode)
{
    TextAsset::AwakeAfterLoad(awakeMode);
    // When bit 2 is set, the script keeps the cache entry it has, or none.
    if ((awakeMode & kAwakeModeSkipsCacheRebuild) == 0)
        RebuildCacheFromNames();
}

// The one description of the stored fields for reading, writing and type trees. The order of the
// calls is the file layout, so a change here changes the format in all of them at once.
template <class TransferFunction> void MonoScript::TransferScript(TransferFunction& transfer)
{
    transfer.SetVersion(kMonoScriptVersion);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder");
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash");
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Transfer(m_Namespace, "m_Namespace");
    transfer.Transfer(m_AssemblyName, "m_AssemblyName");
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript");
    // The flag before this may end off a boundary; padding must match in reading and writing or
    // later data shifts.
    transfer.Align();
    // Compiled for the converting reader alone, the one that asks for the stored version here.
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        // Version 1 data takes this path, version 2 and later does not. The identifier is read
        // into m_AssemblyName and converted in place.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            transfer.Transfer(m_AssemblyName, "m_AssemblyIdentifier");
            ConvertAssemblyIdentifier(m_AssemblyName, m_Namespace);
        }
    }
}

// The text-asset fields are not part of a script's stored form.
void MonoScript::TransferWrite(StreamWrite& transfer)
{
    NamedObject::TransferWrite(transfer); // NOLINT(bugprone-parent-virtual-call): skips text fields
    TransferScript(transfer);
}
void MonoScript::TransferRead(StreamRead& transfer)
{
    NamedObject::TransferRead(transfer); // NOLINT(bugprone-parent-virtual-call): skips text fields
    TransferScript(transfer);
}
void MonoScript::TransferTypeTree(TypeTreeBuild& transfer)
{
    NamedObject::TransferTypeTree(transfer); // NOLINT(bugprone-parent-virtual-call): skips text fields
    TransferScript(transfer);
}
void MonoScript::TransferSwappedRead(SwappedStreamRead& transfer)
{
    NamedObject::TransferSwappedRead(transfer); // NOLINT(bugprone-parent-virtual-call): skips text fields
    TransferScript(transfer);
}
void MonoScript::TransferConvertingRead(ConvertingRead& transfer)
{
    NamedObject::TransferConvertingRead(transfer); // NOLINT(bugprone-parent-virtual-call): skips text fields
    TransferScript(transfer);
}

// Sets the identity but not the cache: GetScriptClass still gives its earlier answer until the
// script is awoken or its cache rebuilt.
void MonoScript::Init(const EngineString& text, const char* className, const char* namespaze,
                      const char* assemblyName, bool isEditorScript)
{
    SetScriptText(text);
    m_ClassName = className;
    m_Namespace = namespaze;
    m_AssemblyName = assemblyName;
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash = Hash128();
    // Comes last, so the manager is handed a script whose names are already filled in. Without a
    // manager the script is simply not registered.
    if (ScriptingManager* manager = GetMonoManagerPtr())
        manager->RegisterScript(*this);
}

void MonoScript::InitFromClass(ScriptingClassPtr klass)
{
    // Names are stored with the extension: image "Game" becomes "Game.dll", the form the class
    // lookup gets from m_AssemblyName.
    const EngineString assembly = AppendPathNameExtension(ScriptingClassGetImageName(klass), "dll");
    Init(EngineString(), ScriptingClassGetName(klass), ScriptingClassGetNamespace(klass), assembly.c_str(),
         false);
}

ScriptingClassPtr MonoScript::GetScriptClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

// Without a cache entry the type reads as not initialized, which is how a script that was never
// awoken appears.
int32_t MonoScript::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

void MonoScript::RebuildCache(ScriptingClassPtr klass)
{
    ReleaseCache();
    m_ScriptCache = GetOrCreateScriptCache(klass, GetInstanceID());
    // This reference belongs to the script and is paid back by ReleaseCache.
    m_ScriptCache->Retain();
}

void MonoScript::RebuildCacheFromNames()
{
    RebuildCache(FindScriptingClass(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str()));
}

EngineString MonoScript::GetFullName() const
{
    // "Game" and "Foo" give "Game.Foo"; without a namespace the result is "Foo", with no leading
    // dot.
    if (m_Namespace.empty())
        return m_ClassName;
    return m_Namespace + "." + m_ClassName;
}

void MonoScript::RegisterClass()
{
    // The base class has to be known before a class that names it as its parent is registered.
    RegisterBaseClassIfNeeded(TextAsset::kClassID);
    RegisterObjectClass(kClassID, TextAsset::kClassID, "MonoScript", sizeof(MonoScript),
                        &ProduceObjectOfClass<MonoScript>, false);
}

MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass)
{
    Object* object = ProduceObject(MonoScript::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    if (object == nullptr)
        return nullptr;
    MonoScript* script = static_cast<MonoScript*>(object);
    script->Reset();
    // Must precede the awake call, which finds the class again from the names stored here and
    // builds the cache.
    script->InitFromClass(klass);
    script->AwakeAfterLoad(kAwakeFromCreation);
    return script;
}
