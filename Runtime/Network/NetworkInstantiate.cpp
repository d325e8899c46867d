// The receiving side of a network instantiation: the prefab named by its
// asset GUID is cloned at the sent position and rotation, its network views
// take the sender's view IDs in depth-first order, and its scripts hear
// "OnNetworkInstantiate" after the clones woke.

#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/MonoScriptCache.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Cloning/CloneObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
constexpr int kMonoBehaviourClassID = 114;
// This value is taken, so the component indices that can be sent run from 0 to 254.
constexpr uint8_t kWholeGameObject = 255;
// The shortest view ID on the wire: the compressed form of a small ID.
constexpr size_t kShortestViewIDBits = 16;
constexpr const char* kMismatchError =
    "Network.Instantiate received non-matching number of view id's as contained in prefab";

// The game objects of the hierarchy, depth first: each one, then its children in order.
void CollectHierarchy(GameObject& gameObject, std::vector<GameObject*>& out)
{
    // The parent goes in before its children: A with children B and C, and D below B, gives A, B,
    // D, C. View IDs are dealt out in this order, so another order would give the views the wrong
    // IDs.
    out.push_back(&gameObject);
    Transform* transform = gameObject.GetTransformPtr();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        CollectHierarchy(transform->GetChild(i).GetGameObject(), out);
}
} // namespace

// Reads and checks the whole message before anything is cloned, so a refused message leaves the
// scene as it was. The stream must stand at its start, because the group is read here again after
// the caller's own look at it. The result is null on refusal, and also when the clone was
// destroyed by the scripts that ran here.
Object* NetworkManager::NetworkInstantiate(netkit::BitStream& stream, const netkit::SystemAddress& sender,
                                           uint64_t timestamp)
{
    // The reads below follow the wire order: group, four GUID words, component index, position,
    // rotation, ID count, IDs. Moving one shifts all that follow it.
    StatePacker packer(&stream, true);
    int32_t group = 0;
    packer.Serialize(group);
    int32_t words[4] = {0, 0, 0, 0};
    for (int32_t& word : words)
        packer.Serialize(word);
    char componentIndex = 0;
    packer.Serialize(componentIndex);
    Vector3f position;
    Quaternionf rotation;
    packer.Serialize(position, -1.0f);
    packer.Serialize(rotation, -1.0f);
    int32_t count = 0;
    packer.Serialize(count);
    // The count comes from the network: every ID takes at least 16 bits.
    if (!packer.IsReadOk() || count < 0 ||
        static_cast<uint64_t>(count) > stream.GetNumberOfUnreadBits() / kShortestViewIDBits)
    {
        NetworkError(0, "%s", kMismatchError);
        return nullptr;
    }
    // The vector is sized only after the check above. With 40 unread bits at most 40 / 16 = 2 IDs
    // fit, so a count of 3 is refused before any memory is taken for it.
    std::vector<NetworkViewID> viewIDs(static_cast<size_t>(count));
    for (NetworkViewID& viewID : viewIDs)
        packer.Serialize(viewID);
    if (!packer.IsReadOk())
    {
        NetworkError(0, "%s", kMismatchError);
        return nullptr;
    }

    GUID asset;
    for (int i = 0; i < 4; ++i)
        asset.data[i] = static_cast<uint32_t>(words[i]);
    auto found = m_AssetToPrefab.find(asset);
    if (found == m_AssetToPrefab.end())
    {
        NetworkError(
            0,
            "Network.Instantiate on the receiving client failed because the asset couldn't be found in the "
            "project");
        return nullptr;
    }
    Object* resolved = DereferenceInstanceID(found->second.GetInstanceID());
    // The class is checked before the cast below, since an instance ID may resolve to an object of
    // another class.
    if (resolved == nullptr || resolved->GetClassID() != GameObject::kClassID)
    {
        NetworkError(0, "Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    auto& prefab = static_cast<GameObject&>(*resolved);
    Object* original = &prefab;
    // Plain char may be signed, and a sent 255 would then read as -1. The cast makes it 255 again,
    // so the comparison with kWholeGameObject holds on either kind of platform.
    const uint8_t index = static_cast<uint8_t>(componentIndex);
    if (index != kWholeGameObject)
    {
        if (index >= prefab.GetComponentCount())
        {
            NetworkError(0, "Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        original = &prefab.GetComponentAtIndex(index);
    }

    // The table carries the clones from InstantiateObjectImpl to AwakeClones. Between the two
    // calls the objects exist but have not woken, which is when the view IDs must be set so that
    // Awake code already finds them.
    TempRemapTable clones;
    Object* clone = InstantiateObjectImpl(*original, position, rotation, clones);
    if (clone == nullptr)
        return nullptr;
    // A component original yields a component clone, so its game object is the place to start the
    // walk.
    GameObject& root = clone->GetClassID() == GameObject::kClassID
                           ? static_cast<GameObject&>(*clone)
                           : static_cast<Component*>(clone)->GetGameObject();
    std::vector<GameObject*> hierarchy;
    CollectHierarchy(root, hierarchy);

    size_t next = 0;
    // Counts the IDs still to be given out, with -1 marking that the prefab has more views than
    // IDs. With 2 IDs and 3 views it goes 2, 1, 0, then -1; with 3 IDs and 2 views it ends at 1.
    int32_t left = count;
    for (GameObject* gameObject : hierarchy)
    {
        for (int i = 0; i < gameObject->GetComponentCount() && left != -1; ++i)
        {
            if (gameObject->GetComponentClassIDAtIndex(i) != NetworkView::kClassID)
                continue;
            if (next == viewIDs.size())
            {
                left = -1;
                break;
            }
            static_cast<NetworkView&>(gameObject->GetComponentAtIndex(i)).SetViewID(viewIDs[next++]);
            --left;
        }
        if (left == -1)
            break;
    }
    // Both kinds of mismatch are reported here, but the clones stay and are woken with the IDs
    // they got.
    if (left != 0)
        NetworkError(0, "%s", kMismatchError);

    // Awake may destroy what it likes: the walk after it starts again from instance IDs.
    const int32_t cloneID = clone->GetInstanceID();
    const int32_t rootID = root.GetInstanceID();
    AwakeClones(clones);
    Object* rootAfterAwake = DereferenceInstanceID(rootID);
    if (rootAfterAwake == nullptr || rootAfterAwake->GetClassID() != GameObject::kClassID)
        return DereferenceInstanceID(cloneID);
    hierarchy.clear();
    CollectHierarchy(static_cast<GameObject&>(*rootAfterAwake), hierarchy);
    // Instance IDs are gathered before the first script runs, because a script may destroy objects
    // or change the component lists being walked.
    std::vector<int32_t> scripts;
    for (GameObject* gameObject : hierarchy)
    {
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            if (gameObject->GetComponentClassIDAtIndex(i) == kMonoBehaviourClassID)
                scripts.push_back(gameObject->GetComponentAtIndex(i).GetInstanceID());
        }
    }

    NetworkMessageInfo info;
    // A timestamp of 2500 becomes 2.5.
    info.timestamp = static_cast<double>(timestamp) / 1000.0;
    // This is -1 when the sender is not in the player list.
    info.sender = GetPlayerIndexForAddress(sender);
    for (int32_t scriptID : scripts)
    {
        // Resolved anew for each script, since an earlier one may have destroyed it.
        Object* object = DereferenceInstanceID(scriptID);
        if (object == nullptr || object->GetClassID() != kMonoBehaviourClassID)
            continue;
        auto& script = static_cast<MonoBehaviour&>(*object);
        if (script.GetInstance() == nullptr)
        {
            const EngineString message =
                FormatString("Network instantiated object, %s, has a missing script component attached",
                             script.GetGameObject().GetName());
            ErrorStringObject(message.c_str(), script.GetInstanceID());
            continue;
        }
        ScriptingMethodPtr method = script.GetMethod(kNetworkInstantiate);
        if (method == nullptr)
            continue;
        ScriptingInvocation invocation(method);
        invocation.object = script.GetInstance();
        invocation.contextInstanceID = script.GetInstanceID();
        invocation.AddStruct(&info);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
    return DereferenceInstanceID(cloneID);
}
