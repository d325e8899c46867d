#include "Runtime/Mono/Scripting/MonoScriptCache.h"

#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "Runtime/Foundation/Hashing/MurmurHash.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"

namespace
{
std::atomic<ScriptCommandCacheDeleter> s_Deleter{nullptr};
std::atomic<ScriptRPCMethodCallback> s_RPCCallback{nullptr};

constexpr uint32_t kScriptCacheKeySeed = 0xD00DD00D;
constexpr uint32_t kScriptErrorMode = 0x804;
constexpr const char* kScriptCacheFile = "Runtime/Mono/MonoScriptCache";

const char* const kBuiltinMethodNames[kMethodCount] = {
    "Update",
    "LateUpdate",
    "FixedUpdate",
    "Awake",
    "Start",
    "Main",
    "OnRenderObject",
    "OnEnable",
    "OnDisable",
    "OnDisableINTERNAL",
    "Start",
    "Main",
    "OnRenderImage",
    "OnDrawGizmos",
    "OnGUI",
    "OnValidate",
    "OnSerializeNetworkView",
    "OnNetworkInstantiate",
    "OnDestroy",
    "OnAudioFilterRead",
    "OnDidApplyAnimationProperties",
    "OnStateEnter",
    "OnStateExit",
    "OnStateUpdate",
    "OnStateMove",
    "OnStateIK",
    "OnStateMachineEnter",
    "OnStateMachineExit",
};

void ReportScriptError(const EngineString& message, int line, int32_t askingInstanceID)
{
    MonoManager* manager = GetMonoManagerPtr();
    ReportLogMessage(message.c_str(), 0, kScriptCacheFile, line, kScriptErrorMode, askingInstanceID,
                     manager != nullptr ? manager->GetInstanceID() : 0);
}

ScriptingClassPtr ParameterClass(ScriptingMethodPtr method, int32_t index)
{
    return ScriptingTypeGetClass(ScriptingMethodGetParamType(method, index));
}

bool ReturnsEnumerator(ScriptingMethodPtr method)
{
    ScriptingClassPtr returned = ScriptingTypeGetClass(ScriptingMethodGetReturnType(method));
    return returned != nullptr && returned == GetMonoManagerPtr()->GetCoreClasses().iEnumerator;
}

void AppendNestedName(EngineString& out, ScriptingClassPtr klass)
{
    if (ScriptingClassPtr outer = ScriptingClassGetDeclaringClass(klass))
    {
        AppendNestedName(out, outer);
        out += "+";
    }
    out += ScriptingClassGetName(klass);
}

int32_t ClassifyScript(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return kScriptTypeClassMissing;
    if (ScriptingClassIsAbstract(klass) || ScriptingClassIsInterface(klass))
        return kScriptTypeClassIsAbstract;
    if (ScriptingClassIsGeneric(klass))
        return kScriptTypeClassIsGeneric;
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (ScriptingClassIsSubclassOf(klass, common.monoBehaviour))
        return kScriptTypeMonoBehaviourDerived;
    if (ScriptingClassIsSubclassOf(klass, common.scriptableObject))
        return kScriptTypeScriptableObjectDerived;
    return kScriptTypeClassNotDerived;
}

struct NameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
typedef std::map<const char*, ScriptingMethodPtr, NameLess> MethodsByName;

// The class and its bases up to and including the engine's Object.
template <class Visit> void ForEachClassUpToEngineObject(ScriptingClassPtr klass, Visit visit)
{
    ScriptingClassPtr engineObject = GetCommonScriptingClasses().engineObject;
    for (; klass != nullptr; klass = ScriptingClassGetParent(klass))
    {
        visit(klass);
        if (klass == engineObject)
            break;
    }
}

// For each name, the first method of that name in the most-derived class that declares one.
void CollectMethods(ScriptingClassPtr klass, MethodsByName& byName)
{
    dynamic_array<ScriptingMethodPtr> all(kMemTempAlloc);
    ForEachClassUpToEngineObject(klass, [&](ScriptingClassPtr each) { ScriptingClassGetMethods(each, all); });
    for (size_t i = all.size(); i-- > 0;)
    {
        if (ScriptingMethodIsInstance(all[i]))
            byName[ScriptingMethodGetName(all[i])] = all[i];
    }
}

bool CheckBuiltinMethod(int index, ScriptingMethodPtr method, ScriptingClassPtr klass,
                        int32_t askingInstanceID)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const ScriptingCoreClasses& core = GetMonoManagerPtr()->GetCoreClasses();
    switch (index)
    {
    case kRenderImageFilter:
    {
        const ScriptingClassPtr expected[] = {common.renderTexture, common.renderTexture};
        return CheckMethodSignature(method, klass, expected, 2, askingInstanceID);
    }
    case kSerializeNetView:
    {
        const ScriptingClassPtr expected[] = {common.bitStream, common.networkMessageInfo};
        const int32_t count = ScriptingMethodGetParamCount(method) == 1 ? 1 : 2;
        return CheckMethodSignature(method, klass, expected, count, askingInstanceID);
    }
    case kNetworkInstantiate:
    {
        const ScriptingClassPtr expected[] = {common.networkMessageInfo};
        return CheckMethodSignature(method, klass, expected, 1, askingInstanceID);
    }
    case kAudioFilterRead:
    {
        const ScriptingClassPtr expected[] = {core.singleArray, core.int32};
        return CheckMethodSignature(method, klass, expected, 2, askingInstanceID);
    }
    // State-machine behaviour callbacks take the animator and a layer
    // or path, and the controller in their long form.
    case kStateEnter:
    case kStateExit:
    case kStateUpdate:
    case kStateMove:
    case kStateIK:
    case kStateMachineEnter:
    case kStateMachineExit:
        return true;
    default:
        break;
    }
    const char* className = ScriptingClassGetName(klass);
    const char* methodName = ScriptingMethodGetName(method);
    if (ScriptingMethodGetParamCount(method) > 0)
    {
        ReportScriptError(
            FormatString("Script error (%s): %s() can not take parameters.", className, methodName), __LINE__,
            askingInstanceID);
        return false;
    }
    if (ReturnsEnumerator(method) && index != kCoroutineStart && index != kCoroutineMain)
    {
        if (index != kStart && index != kMain)
            ReportScriptError(
                FormatString("Script error (%s): %s() can not be a coroutine.", className, methodName),
                __LINE__, askingInstanceID);
        return false;
    }
    return true;
}

bool CheckMessageMethod(const MessageIdentifier& message, ScriptingMethodPtr method, int32_t askingInstanceID)
{
    const int32_t parameterCount = ScriptingMethodGetParamCount(method);
    if (parameterCount == 0)
        return true;
    if (parameterCount >= 2)
    {
        ReportScriptError(
            FormatString("Script error: %s\nThe message must have 0 or 1 parameters.\nThe message will be "
                         "ignored.",
                         message.name),
            __LINE__, askingInstanceID);
        return false;
    }
    if (message.parameterKind == kMessageParameterNone)
    {
        ReportScriptError(
            FormatString("Script error: %s\nThe message may not have any parameters.\nThe message will "
                         "be ignored.",
                         message.name),
            __LINE__, askingInstanceID);
        return false;
    }
    ScriptingClassPtr parameter = ParameterClass(method, 0);
    const ScriptingCoreClasses& core = GetMonoManagerPtr()->GetCoreClasses();
    ScriptingClassPtr named =
        message.scriptParameterClassName != nullptr
            ? ScriptingClassFromName(core.engineImage, "OrvexEngine", message.scriptParameterClassName)
            : nullptr;
    if (parameter != nullptr && (parameter == named || parameter == core.systemObject))
        return true;
    const char* typeName =
        message.scriptParameterClassName != nullptr ? message.scriptParameterClassName : "";
    if (message.parameterKind >= kMessageParameterInt)
    {
        if (message.scriptParameterClassName == nullptr)
        {
            if (ScriptingClassPtr mapped =
                    GetScriptingManager().ScriptingClassForMappedClassID(message.parameterKind))
                typeName = ScriptingClassGetName(mapped);
        }
        if (GetScriptingManager().ScriptingClassToClassID(parameter) == message.parameterKind)
            return true;
    }
    else if (message.parameterKind >= 0 && message.parameterKind < GetMessageHandler()->GetClassCount())
    {
        typeName = ClassIDToName(message.parameterKind);
        const int32_t classID = GetClassIDForScriptingClass(parameter);
        if (classID >= 0 && IsDerivedFrom(classID, message.parameterKind))
            return true;
    }
    if (message.parameterKind == kMessageParameterScriptObject)
        return true;
    ReportScriptError(
        FormatString("Script error: %s\nThis message parameter has to be of type: %s\nThe message will be "
                     "ignored.",
                     message.name, typeName),
        __LINE__, askingInstanceID);
    return false;
}
} // namespace

MonoScriptCache::MonoScriptCache(ScriptingClassPtr scriptClass)
    : refCount(1), klass(scriptClass), methods(kMemDynamicArray), scriptType(kScriptTypeNotInitialized),
      keyHash(0), isStateMachineBehaviour(false), sharedBetweenAnimators(false), commandCache(nullptr)
{
}

MonoScriptCache::~MonoScriptCache()
{
    ScriptCommandCache* cache = commandCache.exchange(nullptr);
    ScriptCommandCacheDeleter deleter = s_Deleter.load();
    if (cache != nullptr && deleter != nullptr)
        deleter(cache);
}

void MonoScriptCache::Retain()
{
    refCount.fetch_add(1, std::memory_order_relaxed);
    if (ScriptingManager* manager = GetMonoManagerPtr())
        manager->RegisterScriptCache(this);
}

void MonoScriptCache::Release()
{
    const int32_t remaining = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining != 0)
    {
        if (ScriptingManager* manager = GetMonoManagerPtr())
            manager->ReleaseScriptCacheEntry(keyHash);
        return;
    }
    delete this;
}

void SetScriptCommandCacheDeleter(ScriptCommandCacheDeleter deleter)
{
    s_Deleter.store(deleter);
}

void SetScriptRPCMethodCallback(ScriptRPCMethodCallback callback)
{
    s_RPCCallback.store(callback);
}

EngineString GetScriptCacheKey(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return EngineString("ClassNotFound");
    EngineString name;
    AppendNestedName(name, klass);
    return FormatString("%s:%s:%s", ScriptingClassGetImageName(klass), ScriptingClassGetNamespace(klass),
                        name.c_str());
}

uint32_t HashScriptCacheKey(const EngineString& key)
{
    return MurmurHash2A(key.data(), key.size(), kScriptCacheKeySeed);
}

MonoScriptCache* GetOrCreateScriptCache(ScriptingClassPtr klass, int32_t askingInstanceID)
{
    const EngineString key = GetScriptCacheKey(klass);
    if (MonoScriptCache* found = GetScriptingManager().FindScriptCache(HashScriptCacheKey(key)))
        return found;
    return BuildScriptCache(key, klass, askingInstanceID);
}

MonoScriptCache* BuildScriptCache(const EngineString& key, ScriptingClassPtr klass, int32_t askingInstanceID)
{
    MonoScriptCache* cache = new MonoScriptCache(klass);
    cache->keyHash = HashScriptCacheKey(key);
    cache->scriptType = ClassifyScript(klass);
    if (!IsValidScriptType(cache->scriptType))
        return cache;

    MessageHandler* handler = GetMessageHandler();
    const int32_t messageCount = handler != nullptr ? handler->GetMessageCount() : 0;
    cache->methods.resize_fill(kMethodCount + static_cast<size_t>(messageCount), nullptr);

    MethodsByName byName;
    CollectMethods(klass, byName);
    for (int i = 0; i < kMethodCount; ++i)
    {
        auto found = byName.find(kBuiltinMethodNames[i]);
        if (found != byName.end() && CheckBuiltinMethod(i, found->second, klass, askingInstanceID))
            cache->methods[static_cast<size_t>(i)] = found->second;
    }
    for (int32_t m = 0; m < messageCount; ++m)
    {
        const MessageIdentifier message = handler->MessageIDToMessageIdentifier(m);
        if ((message.options & ScriptsReceive) == 0)
            continue;
        auto found = byName.find(message.name);
        if (found != byName.end() && CheckMessageMethod(message, found->second, askingInstanceID))
            cache->methods[kMethodCount + static_cast<size_t>(m)] = found->second;
    }

    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptRPCMethodCallback rpcCallback = s_RPCCallback.load();
    if (rpcCallback != nullptr && common.rpc != nullptr)
    {
        ForEachClassUpToEngineObject(klass,
                                     [&](ScriptingClassPtr each)
                                     {
                                         dynamic_array<ScriptingMethodPtr> own(kMemTempAlloc);
                                         ScriptingClassGetMethods(each, own);
                                         for (ScriptingMethodPtr method : own)
                                         {
                                             if (ScriptingMethodIsInstance(method) &&
                                                 ScriptingMethodHasAttribute(method, common.rpc))
                                                 rpcCallback(ScriptingMethodGetName(method), false);
                                         }
                                     });
    }
    cache->isStateMachineBehaviour = ScriptingClassIsSubclassOf(klass, common.stateMachineBehaviour);
    cache->sharedBetweenAnimators = ScriptingClassHasAttribute(klass, common.sharedBetweenAnimatorsAttribute);
    return cache;
}

EngineString FormatScriptTypeError(int32_t scriptType, const char* scriptName)
{
    const char* name = scriptName != nullptr && scriptName[0] != '\0' ? scriptName : "Unknown";
    switch (scriptType)
    {
    case kScriptTypeClassNotDerived:
        return FormatString("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!",
                            name);
    case kScriptTypeClassIsAbstract:
        return FormatString("The class named '%s' is abstract. The script class can't be abstract!", name);
    case kScriptTypeClassIsGeneric:
        return FormatString("The class named '%s' is generic. Generic MonoBehaviours are not supported!",
                            name);
    case kScriptTypeClassMissing:
        return EngineString("The referenced script on this Behaviour is missing!");
    default:
        return EngineString();
    }
}

bool CheckMethodSignature(ScriptingMethodPtr method, ScriptingClassPtr klass,
                          const ScriptingClassPtr* expected, int32_t count, int32_t askingInstanceID)
{
    const char* className = ScriptingClassGetName(klass);
    const char* methodName = ScriptingMethodGetName(method);
    if (ScriptingMethodGetParamCount(method) != count)
    {
        const EngineString prefix = FormatString("Script error (%s): %s.\n", className, methodName);
        ReportScriptError(FormatString("%sThe function must have exactly %i parameters.\n%s", prefix.c_str(),
                                       count, "The function will be ignored."),
                          80, askingInstanceID);
        return false;
    }
    ScriptingClassPtr systemObject = GetMonoManagerPtr()->GetCoreClasses().systemObject;
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingClassPtr parameter = ParameterClass(method, i);
        if (parameter != nullptr &&
            (parameter == systemObject || ScriptingClassIsSubclassOf(expected[i], parameter)))
            continue;
        std::string message = "Script error(";
        message.append(className).append("): ").append(methodName).append(".\n");
        message += "The function parameters have to be of type: ";
        for (int32_t j = 0; j < count; ++j)
        {
            message += expected[j] != nullptr ? ScriptingClassGetName(expected[j]) : "";
            message += j + 1 < count ? " and " : ".";
        }
        message += "\nThe function will be ignored.";
        ReportScriptError(EngineString(message.c_str()), 109, askingInstanceID);
        return false;
    }
    return true;
}
