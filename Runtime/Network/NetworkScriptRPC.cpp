/*
 * Turns a received RPC message into a method call on a script of the addressed view's game object.
 * ReceiveRPC reads the message head, then either forwards a call meant for one player or lets the
 * manager relay it and hands the remaining bits to InvokeRPCOnScripts. That function tries the
 * scripts in component order, using a plan cached per script class and method name to find the
 * method and decode its arguments. The stream's read offset is shared by these steps and must
 * stand at the first argument before each attempt.
 */
#include "Runtime/Network/NetworkScriptRPC.h"

#include <bit>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "Platform/NetKit/BitStream.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"

namespace
{
constexpr int kMonoBehaviourClassID = 114;
// The audience whose messages carry one more bit after the mode, telling whether a target player's
// index follows.
constexpr int kAudienceOnePlayer = 3;
// Width of the mode on the wire: two audience bits and the buffering bit, so values 0 to 7. Sender
// and receiver must agree on it, or every later field is read from the wrong bit.
constexpr int kModeBits = 3;
constexpr int32_t kTraceLevel = 2;

// Every name the scripting layer reported, for managers made after the caches.
std::set<std::string>& KnownRPCNames()
{
    // Built on first use, so names can be reported during static initialisation. Being a set, it
    // keeps a name reported twice only once.
    static std::set<std::string> names;
    return names;
}

// Unconditional errors go to the log with the view's instance ID.
void RPCError(int32_t instanceID, const EngineString& message)
{
    ErrorStringObject(message.c_str(), instanceID);
}

// The decoded arguments of one call: scalars and structs in place, strings
// and arrays as the managed references the invocation holds. Lives on the
// caller's stack for the length of the call.
struct RPCArguments
{
    // A slot must hold the largest struct DecodeParameter copies into it, NetworkMessageInfo
    // included. A new struct kind longer than 24 bytes needs a larger slot, or its copy would run
    // into the next one.
    static constexpr int kMaxStructBytes = 24;
    // One slot per argument position, so decoding a later struct leaves the earlier ones intact
    // until the invocation. Positions holding scalars or references leave their slot unused.
    alignas(8) uint8_t structs[ScriptingArgumentList::kMaxArguments][kMaxStructBytes];
};

// The element size of a network array of this element class, 0 when such arrays do not match.
int32_t ArrayElementSize(ScriptingClassPtr element)
{
    if (element == nullptr)
        return 0;
    // These sizes serve both the wire and the managed array, because DecodeParameter copies the
    // element bytes straight into the array. They have to equal the element's size in memory.
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    if (element == classes.networkViewID || element == classes.vector3)
        return 12;
    if (element == classes.quaternion)
        return 16;
    if (element == classes.networkPlayer)
        return 4;
    switch (ScriptingTypeGetKind(ScriptingClassGetType(element)))
    {
    case kScriptingTypeBoolean:
    case kScriptingTypeU1:
        return 1;
    case kScriptingTypeI4:
    case kScriptingTypeR4:
        return 4;
    // Strings, nested arrays and other structs end here; the 0 makes PlanParameter leave the
    // parameter unmatched.
    default:
        return 0;
    }
}

// Floats in their plain wire form (32 bits, network order), as a packer
// without snapshots reads them; a short stream clears ok.
void ReadFloats(netkit::BitStream& stream, float* values, int count, bool& ok)
{
    for (int i = 0; i < count; ++i)
    {
        uint32_t bits = 0;
        // The read stands before the test of ok, so it runs even after an earlier failure, and a
        // flag once cleared is never set again.
        ok = stream.Read(bits) && ok;
        // The bits are reinterpreted, not converted: 0x3F800000 becomes 1.0.
        values[i] = std::bit_cast<float>(bits);
    }
}

// How one parameter decodes, read once from its declared type.
enum class RPCParameterKind : uint8_t
{
    // The default kind. One such parameter is enough to make the whole method refuse its calls.
    Unmatched,
    Bool,
    Int,
    Float,
    String,
    // Filled in by the receiver from the sender, view and timestamp; it takes no bits from the
    // stream.
    MessageInfo,
    Player,
    ViewID,
    Vector3,
    Quaternion,
    Array,
};

struct RPCParameterPlan
{
    RPCParameterKind kind = RPCParameterKind::Unmatched;
    // This and the two fields below have a meaning for arrays only.
    int32_t elementSize = 0;
    ScriptingClassPtr element = nullptr;
    // An array of booleans: each element's byte arrives as it was sent.
    bool booleanElements = false;
};

RPCParameterPlan PlanParameter(ScriptingTypePtr type)
{
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    RPCParameterPlan plan;
    switch (ScriptingTypeGetKind(type))
    {
    case kScriptingTypeBoolean:
        plan.kind = RPCParameterKind::Bool;
        break;
    case kScriptingTypeI4:
        plan.kind = RPCParameterKind::Int;
        break;
    case kScriptingTypeR4:
        plan.kind = RPCParameterKind::Float;
        break;
    case kScriptingTypeString:
        plan.kind = RPCParameterKind::String;
        break;
    case kScriptingTypeValueType:
    {
        ScriptingClassPtr klass = ScriptingTypeGetClass(type);
        // Leaving the switch keeps the kind Unmatched, as does any struct class not listed below.
        if (klass == nullptr)
            break;
        if (klass == classes.networkMessageInfo)
            plan.kind = RPCParameterKind::MessageInfo;
        else if (klass == classes.networkPlayer)
            plan.kind = RPCParameterKind::Player;
        else if (klass == classes.networkViewID)
            plan.kind = RPCParameterKind::ViewID;
        else if (klass == classes.vector3)
            plan.kind = RPCParameterKind::Vector3;
        else if (klass == classes.quaternion)
            plan.kind = RPCParameterKind::Quaternion;
        break;
    }
    case kScriptingTypeSzArray:
        plan.element = ScriptingClassGetElementClass(ScriptingTypeGetClass(type));
        // A null element class is allowed here and gives size 0.
        plan.elementSize = ArrayElementSize(plan.element);
        plan.booleanElements =
            plan.element != nullptr &&
            ScriptingTypeGetKind(ScriptingClassGetType(plan.element)) == kScriptingTypeBoolean;
        // A string array, for example, has element size 0 and so stays Unmatched.
        if (plan.elementSize != 0)
            plan.kind = RPCParameterKind::Array;
        break;
    default:
        break;
    }
    return plan;
}

// What a method takes: its parameter count and, when every parameter has a
// network form, how each decodes.
struct RPCMethodPlan
{
    // Null records that the class has no method of this name, an answer worth caching as well.
    ScriptingMethodPtr method = nullptr;
    // The attribute class the plan was read against (null before the engine
    // assembly is loaded: a plan read then is read again once it is).
    ScriptingClassPtr attribute = nullptr;
    bool hasAttribute = false;
    // True for a method without parameters; false once one parameter has no network form or there
    // are too many of them.
    bool matched = false;
    int32_t parameterCount = 0;
    // Filled from the front up to the first unmatched parameter, so the entries may be relied on
    // only when matched is true.
    RPCParameterPlan parameters[ScriptingArgumentList::kMaxArguments];
};

// Reads the attribute and the parameter types once, so that decoding needs no further type
// queries. The method must not be null.
void PlanMethod(ScriptingMethodPtr method, RPCMethodPlan& plan)
{
    plan.method = method;
    plan.attribute = GetCommonScriptingClasses().rpc;
    plan.hasAttribute = plan.attribute != nullptr && ScriptingMethodHasAttribute(method, plan.attribute);
    plan.parameterCount = ScriptingMethodGetParamCount(method);
    // More parameters than an invocation carries never match.
    plan.matched = plan.parameterCount <= ScriptingArgumentList::kMaxArguments;
    // Testing matched first keeps a method with too many parameters from writing past the array,
    // and stops at the first parameter that cannot be decoded.
    for (int32_t i = 0; plan.matched && i < plan.parameterCount; ++i)
    {
        plan.parameters[i] = PlanParameter(ScriptingMethodGetParamType(method, i));
        plan.matched = plan.parameters[i].kind != RPCParameterKind::Unmatched;
    }
}

// The plans of the calls scripts have received, by script class and RPC
// name: the method search and the parameter types are read once per class
// and name rather than at every call. A class and its methods stay as they
// are for the life of the process (the scripting runtime never unloads a
// class), so an entry never goes stale.
struct RPCPlanKey
{
    ScriptingClassPtr klass;
    // Borrowed from the caller, so a lookup builds no string. Such a key must not outlive the name
    // it points to; the map itself stores pairs that own theirs.
    std::string_view name;
};

struct RPCPlanHash
{
    using is_transparent = void;
    // The map is searched with a borrowed key but stores owning pairs, so both forms must hash
    // alike. The overload below guarantees this by forwarding here.
    size_t operator()(const RPCPlanKey& key) const
    {
        return std::hash<std::string_view>()(key.name) ^ (std::hash<const void*>()(key.klass) * 31u);
    }
    size_t operator()(const std::pair<ScriptingClassPtr, std::string>& key) const
    {
        return (*this)(RPCPlanKey{key.first, key.second});
    }
};

// Brings either key form to RPCPlanKey before comparing: classes by address, names by content.
// Equal keys must also have equal hashes, so a change here has to be matched in RPCPlanHash.
struct RPCPlanEqual
{
    using is_transparent = void;
    static RPCPlanKey View(const RPCPlanKey& key) { return key; }
    static RPCPlanKey View(const std::pair<ScriptingClassPtr, std::string>& key)
    {
        return RPCPlanKey{key.first, key.second};
    }
    template <class A, class B> bool operator()(const A& a, const B& b) const
    {
        const RPCPlanKey x = View(a);
        const RPCPlanKey y = View(b);
        return x.klass == y.klass && x.name == y.name;
    }
};

using RPCPlanMap =
    std::unordered_map<std::pair<ScriptingClassPtr, std::string>, RPCMethodPlan, RPCPlanHash, RPCPlanEqual>;

RPCPlanMap& RPCPlans()
{
    // An unordered_map keeps references to its entries valid when it grows, so a plan in use
    // survives a script call that leads to new plans being added.
    static RPCPlanMap plans;
    return plans;
}

// The plan of the script class's method of that name (the method null when
// the class has none); the script must have its instance.
const RPCMethodPlan& PlanFor(MonoBehaviour& script, const char* name)
{
    ScriptingClassPtr klass = script.GetScriptClass();
    RPCPlanMap& plans = RPCPlans();
    const auto found = plans.find(RPCPlanKey{klass, name});
    // A differing attribute class means the plan was read before the engine assembly was loaded;
    // it would report the attribute as missing, so it is read again.
    if (found != plans.end() && found->second.attribute == GetCommonScriptingClasses().rpc)
        return found->second;
    RPCMethodPlan& plan =
        found != plans.end() ? found->second : plans[std::make_pair(klass, std::string(name))];
    // Clears what an outdated plan held. If no method is found below, the entry stays with a null
    // method and no parameters.
    plan = RPCMethodPlan();
    // Set even when the method is missing; otherwise the comparison above would fail and the
    // search would be repeated at every call.
    plan.attribute = GetCommonScriptingClasses().rpc;
    if (ScriptingMethodPtr method = script.FindMethod(name))
        PlanMethod(method, plan);
    return plan;
}

// Decodes one parameter by its plan into the invocation.
void DecodeParameter(const RPCParameterPlan& plan, StatePacker& packer, netkit::BitStream& stream,
                     ScriptingInvocation& invocation, RPCArguments& scratch, const NetworkMessageInfo& info,
                     bool& readOk)
{
    // The slot index is the number of arguments added so far. It stays within the array because a
    // plan with more than kMaxArguments parameters is never matched.
    uint8_t* slot = scratch.structs[invocation.Arguments().GetCount()];
    switch (plan.kind)
    {
    case RPCParameterKind::Bool:
    {
        bool value = false;
        // Values read through the packer report a short stream in the packer's own state, while
        // those read directly clear readOk. InvokePlannedMethod therefore checks both.
        packer.Serialize(value);
        invocation.AddBool(value);
        return;
    }
    case RPCParameterKind::Int:
    {
        int32_t value = 0;
        packer.Serialize(value);
        invocation.AddInt(value);
        return;
    }
    case RPCParameterKind::Float:
    {
        float value = 0.0f;
        ReadFloats(stream, &value, 1, readOk);
        invocation.AddFloat(value);
        return;
    }
    case RPCParameterKind::String:
    {
        // A text that cannot be decoded arrives as null.
        std::string text;
        // Unlike the other kinds, a failed read here leaves readOk alone, so the call still goes
        // ahead.
        if (stream.ReadString(text))
            invocation.AddObject(
                reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNewWithLength(text.data(), text.size())));
        else
            invocation.AddObject(nullptr);
        return;
    }
    case RPCParameterKind::MessageInfo:
        std::memcpy(slot, &info, sizeof(info));
        break;
    case RPCParameterKind::Player:
    {
        int32_t player = -1;
        packer.Serialize(player);
        std::memcpy(slot, &player, sizeof(player));
        break;
    }
    case RPCParameterKind::ViewID:
    {
        NetworkViewID viewID;
        packer.Serialize(viewID);
        std::memcpy(slot, &viewID, sizeof(viewID));
        break;
    }
    case RPCParameterKind::Vector3:
    {
        float values[3];
        ReadFloats(stream, values, 3, readOk);
        std::memcpy(slot, values, sizeof(values));
        break;
    }
    case RPCParameterKind::Quaternion:
    {
        float values[4];
        ReadFloats(stream, values, 4, readOk);
        std::memcpy(slot, values, sizeof(values));
        break;
    }
    case RPCParameterKind::Array:
    {
        // The count is checked against the unread bytes before anything is allocated, so an array
        // is never sized by a count the message cannot back. With 40 bytes left, 2 quaternions (32
        // bytes) pass and 3 (48 bytes) are refused.
        int32_t count = 0;
        packer.Serialize(count);
        // The byte count in 64 bits: a count times 16 may pass 32 bits.
        if (!packer.IsReadOk() || count < 0 ||
            static_cast<uint64_t>(count) * static_cast<uint64_t>(plan.elementSize) >
                stream.GetNumberOfUnreadBits() / 8)
        {
            readOk = false;
            return;
        }
        ScriptingArrayPtr array = ScriptingArrayNew(plan.element, plan.elementSize, count);
        if (array == nullptr)
        {
            readOk = false;
            return;
        }
        // An empty array has no first element to take the address of, yet it is still passed on as
        // an empty array rather than null.
        if (count > 0)
        {
            auto* elements = static_cast<uint8_t*>(ScriptingArrayElementAddress(array, 0, plan.elementSize));
            packer.Serialize(elements, count * plan.elementSize);
            // A boolean is true for any byte but 0, and holds true as 1.
            if (plan.booleanElements)
                for (int32_t i = 0; i < count; ++i)
                    elements[i] = elements[i] != 0 ? 1 : 0;
        }
        invocation.AddArray(array);
        return;
    }
    // InvokePlannedMethod does not start decoding an unmatched plan; the case completes the switch
    // and refuses the call if that ever changes.
    case RPCParameterKind::Unmatched:
        readOk = false;
        return;
    }
    // Only the struct kinds leave the switch by break and get here; the others have added their
    // argument or failed and returned.
    invocation.AddStruct(slot);
}

// The invocation of a planned method with the call's arguments.
bool InvokePlannedMethod(NetworkManager& manager, MonoBehaviour& script, const RPCMethodPlan& plan,
                         netkit::BitStream& stream, const netkit::SystemAddress& sender,
                         const NetworkViewID& viewID, uint64_t timestamp, int32_t logInstanceID)
{
    NetworkMessageInfo info;
    // Milliseconds become seconds: 12345 gives 12.345.
    info.timestamp = static_cast<double>(timestamp) / 1000.0;
    info.sender = manager.GetPlayerIndexForAddress(sender);
    info.viewID = viewID;

    // The packer reads from the same stream as the direct reads in DecodeParameter, so both
    // advance one position and the parameters must be decoded in declaration order.
    StatePacker packer(&stream, true);
    ScriptingInvocation invocation(plan.method);
    invocation.object = script.GetInstance();
    invocation.contextInstanceID = script.GetInstanceID();
    // Declared here and not in DecodeParameter, so that the struct slots outlast the invocation
    // below.
    RPCArguments scratch;
    // An unmatched plan skips the loop and goes straight to the error below, the same one a short
    // or malformed message gets.
    bool readOk = plan.matched;
    for (int32_t i = 0; readOk && i < plan.parameterCount; ++i)
        DecodeParameter(plan.parameters[i], packer, stream, invocation, scratch, info, readOk);
    if (!readOk || !packer.IsReadOk())
    {
        RPCError(logInstanceID,
                 FormatString("Failed to invoke arriving RPC method because the parameters didn't match "
                              "the function declaration. '%s' of '%s'.",
                              ScriptingMethodGetName(plan.method), script.GetScriptClassName().c_str()));
        return false;
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // False makes InvokeRPCOnScripts go on to the next script, as it does after a decoding
    // failure.
    if (exception != nullptr)
        return false;
    if (result != nullptr)
        StartCoroutineIfEnumerator(script, plan.method, result);
    return true;
}

// The search's answer from a plan, its failures logged.
RPCMethodSearch SearchResult(MonoBehaviour& script, const char* name, ScriptingMethodPtr method,
                             bool hasAttribute, int32_t logInstanceID)
{
    // A null method has two meanings. With an instance, this script simply lacks the method and
    // the search may continue; without one, the script could not be loaded, which counts as a
    // failure.
    if (method == nullptr)
    {
        if (script.GetInstance() != nullptr)
            return kRPCMethodNotHere;
        RPCError(logInstanceID,
                 FormatString("RPC call failed because the script couldn't be loaded. The function was '%s'.",
                              name));
        return kRPCMethodFailed;
    }
    if (!hasAttribute)
    {
        RPCError(logInstanceID,
                 FormatString(
                     "RPC call failed because the function '%s' in '%s' does not have the RPC attribute. You "
                     "need to add the RPC attribute in front of the function declaration",
                     name, script.GetScriptClassName().c_str()));
        return kRPCMethodFailed;
    }
    return kRPCMethodFound;
}
} // namespace

// The name is remembered first and then registered at once if a manager exists;
// RegisterKnownRPCNames covers managers created later. The second parameter is not used.
void RegisterRPCName(const char* name, bool)
{
    if (name == nullptr)
        return;
    KnownRPCNames().insert(name);
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->RegisterRPC(name, &ReceiveRPC);
}

void RegisterKnownRPCNames(NetworkManager& manager)
{
    for (const std::string& name : KnownRPCNames())
        manager.RegisterRPC(name.c_str(), &ReceiveRPC);
}

// A message holds the view ID and three mode bits; for audience 3 a flag bit follows, and if it is
// set, a 32-bit player index. The arguments take up the rest. The userData must be the manager
// that registered the handler.
void ReceiveRPC(netkit::RPCParameters* parameters, void* userData)
{
    auto& manager = *static_cast<NetworkManager*>(userData);
    const char* name = parameters->functionName != nullptr ? parameters->functionName : "";
    netkit::BitStream stream;
    // The byte length is rounded up, so 13 bits are read from 2 bytes, while the exact bit count
    // still marks the end of the data.
    stream.SetData(parameters->input, (parameters->numberOfBitsOfData + 7) / 8,
                   parameters->numberOfBitsOfData);
    NetworkViewID viewID;
    uint8_t modeBits = 0;
    if (!ReadViewID(viewID, stream) || !stream.ReadBits(&modeBits, kModeBits))
    {
        manager.NetworkError(0, "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist",
                             name, viewID.ToString().c_str());
        return;
    }
    const int32_t mode = modeBits;
    const int32_t audience = mode & 3;
    // The sender's text only when the trace is written.
    if (manager.GetDebugLevel() >= kTraceLevel)
        manager.NetworkTrace(0, "Received RPC '%s'- mode %d - sender %s", name, audience,
                             parameters->sender.ToString(true).c_str());

    bool hasTarget = false;
    // The order of the tests matters: the flag is read only for audience 3, since for the others
    // that bit already belongs to the arguments. A clear flag means the call is for this peer, and
    // execution continues below.
    if (audience == kAudienceOnePlayer && stream.ReadBit(hasTarget) && hasTarget)
    {
        int32_t target = 0;
        if (!stream.Read(target))
        {
            manager.NetworkError(
                0, "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", name,
                viewID.ToString().c_str());
            return;
        }
        // The same call for the target, its flag cleared and its index left out.
        netkit::BitStream forwarded;
        WriteViewID(viewID, forwarded);
        forwarded.WriteBits(&modeBits, kModeBits);
        // Were the flag still set, the target would take the first 32 argument bits for another
        // player index.
        forwarded.Write0();
        const size_t rest = stream.GetNumberOfUnreadBits();
        if (rest > 0)
        {
            // The arguments need not start or end on a byte boundary, so they are copied by bit
            // count through a buffer rounded up to whole bytes.
            std::string bits((rest + 7) / 8, '\0');
            stream.ReadBits(reinterpret_cast<uint8_t*>(bits.data()), rest);
            forwarded.WriteBits(reinterpret_cast<const uint8_t*>(bits.data()), rest);
        }
        manager.PerformRPCSpecificTarget(name, &forwarded, target);
        // A call for one player is neither run on this peer's scripts nor passed to
        // PerformRPCRelay.
        return;
    }

    NetworkView* view = manager.ViewIDLookup(viewID);
    if (view == nullptr)
    {
        manager.NetworkError(0, "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist",
                             name, viewID.ToString().c_str());
        return;
    }
    const uint64_t timestamp = parameters->remoteTimestamp;
    // Checked before the relay, so a call in a disabled group is neither passed on nor buffered,
    // nor run here.
    if (!manager.MayReceiveFrom(parameters->sender, view->GetGroup()))
    {
        manager.NetworkInfo(view->GetInstanceID(),
                            "RPC %s is ignored since the group of the network view is disabled.", name);
        return;
    }
    // Remembers where the arguments begin. The relay needs the message from its start, because the
    // receivers read the view ID and mode again; the offset is then put back for the local
    // scripts.
    const size_t argumentsAt = stream.GetReadOffset();
    stream.ResetReadPointer();
    manager.PerformRPCRelay(name, mode, viewID, view->GetGroup(), timestamp, parameters->sender, &stream);
    stream.SetReadOffset(argumentsAt);
    InvokeRPCOnScripts(manager, *view, name, stream, parameters->sender, timestamp);
}

void InvokeRPCOnScripts(NetworkManager& manager, NetworkView& view, const char* name,
                        netkit::BitStream& stream, const netkit::SystemAddress& sender, uint64_t timestamp)
{
    // Each script's attempt decodes from this position, so the caller must leave the stream at the
    // first argument.
    const size_t start = stream.GetReadOffset();
    const int32_t viewInstanceID = view.GetInstanceID();
    GameObject& gameObject = view.GetGameObject();
    bool found = false;
    // The count is read every round because a method that ran and threw may have changed the
    // components.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != kMonoBehaviourClassID)
            continue;
        auto& script = static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(i));
        // A script without its instance has no methods to plan.
        static const RPCMethodPlan kNoMethod;
        // For a script without an instance the empty plan's null method leads SearchResult to log
        // that the script couldn't be loaded.
        const RPCMethodPlan& plan = script.GetInstance() != nullptr ? PlanFor(script, name) : kNoMethod;
        const RPCMethodSearch search =
            SearchResult(script, name, plan.method, plan.hasAttribute, viewInstanceID);
        if (search == kRPCMethodNotHere)
            continue;
        // The failure is already logged. It ends the whole call, so scripts further down the list
        // are not tried.
        if (search == kRPCMethodFailed)
            return;
        // Set before the invocation, so a call whose arguments fail to decode is not also reported
        // as a missing function.
        found = true;
        // A failed attempt on an earlier script may have consumed part of the arguments.
        stream.SetReadOffset(start);
        // The first script that runs the method without an exception ends the call; later scripts
        // with a method of the same name do not get it.
        if (InvokePlannedMethod(manager, script, plan, stream, sender, view.GetViewID(), timestamp,
                                viewInstanceID))
            return;
    }
    if (!found)
        RPCError(viewInstanceID,
                 FormatString(
                     "RPC call failed because the function '%s' does not exist in any script attached to'%s'",
                     name, gameObject.GetName()));
}

// Makes the same decision as InvokeRPCOnScripts but searches anew instead of using the cached
// plans. The method is written even when the result is a failure, so callers must go by the
// returned value.
RPCMethodSearch FindRPCMethod(MonoBehaviour& script, const char* name, ScriptingMethodPtr& method,
                              int32_t logInstanceID)
{
    method = script.FindMethod(name);
    ScriptingClassPtr attribute = GetCommonScriptingClasses().rpc;
    const bool hasAttribute =
        method != nullptr && attribute != nullptr && ScriptingMethodHasAttribute(method, attribute);
    return SearchResult(script, name, method, hasAttribute, logInstanceID);
}

// Builds a plan on the stack for this one call. The method must not be null, and its RPC attribute
// is not checked here: that is the job of FindRPCMethod, which should come first.
bool InvokeRPCMethod(NetworkManager& manager, MonoBehaviour& script, ScriptingMethodPtr method,
                     netkit::BitStream& stream, const netkit::SystemAddress& sender,
                     const NetworkViewID& viewID, uint64_t timestamp, int32_t logInstanceID)
{
    RPCMethodPlan plan;
    PlanMethod(method, plan);
    return InvokePlannedMethod(manager, script, plan, stream, sender, viewID, timestamp, logInstanceID);
}
