#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"

#include <cstdio>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
constexpr int kAssetBundleClassID = 142;
constexpr int kRectTransformClassID = 224;
constexpr const char* kDestroyedTwice =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
constexpr const char* kGameObjectActivating = "Cannot destroy GameObject while it is being activated or deactivated.";

void ReportObjectError(const char* message, int32_t instanceID)
{
    ReportLogMessage(message, 0, __FILE__, __LINE__, kLogModeError, instanceID);
}

bool StillTheSameObject(int32_t instanceID, const Object* object)
{
    return GetInstanceIDMap()->Find(instanceID) == object;
}

size_t PrepareGameObjectDestroy(GameObject& gameObject)
{
    if (gameObject.IsActivating())
    {
        ReportObjectError(kGameObjectActivating, gameObject.GetInstanceID());
        return 0;
    }
    gameObject.WillDestroyGameObject();
    size_t count = static_cast<size_t>(gameObject.GetComponentCount()) + 1;
    if (Transform* transform = gameObject.GetTransformPtr())
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                count += PrepareGameObjectDestroy(*child);
        }
    }
    return count;
}

void CollectGameObjectForDestroy(GameObject& gameObject, dynamic_array<Object*>& batch)
{
    if (Transform* transform = gameObject.GetTransformPtr())
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform& child = transform->GetChild(i);
            if (child.GetGameObjectPtr() != nullptr)
            {
                const int before = transform->GetChildrenCount();
                CollectGameObjectForDestroy(child.GetGameObject(), batch);
                // A surviving child left the list: the same index holds the next one.
                if (transform->GetChildrenCount() < before)
                    --i;
            }
        }
    }
    if (gameObject.IsActivating())
    {
        if (Transform* transform = gameObject.GetTransformPtr())
            transform->RemoveFromParent(true);
        ReportObjectError(kGameObjectActivating, gameObject.GetInstanceID());
        return;
    }
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        batch.push_back(&gameObject.GetComponentAtIndex(i));
    batch.push_back(&gameObject);
}
}

void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    gameObject.Deactivate(2);
    const size_t count = PrepareGameObjectDestroy(gameObject);
    if (Transform* transform = gameObject.GetTransformPtr())
        transform->RemoveFromParent(true);
    if (count == 0)
        return;
    // No deletion thread takes batches yet: the collected objects are deleted
    // here, children before parents, each game object after its components.
    dynamic_array<Object*> batch(kMemTempAlloc);
    batch.reserve(count);
    CollectGameObjectForDestroy(gameObject, batch);
    for (Object* object : batch)
        DestroyAndFreeObject(object);
}

void DestroyObjectImmediate(Object* object, int force)
{
    if (object == nullptr)
        return;
    const int classID = object->GetClassID();

    if (IsDerivedFrom(classID, Component::kClassID))
    {
        Component& component = static_cast<Component&>(*object);
        GameObject* gameObject = component.GetGameObjectPtr();
        if (gameObject == nullptr)
        {
            component.WillDestroyComponent();
            DestroyAndFreeObject(&component);
            return;
        }
        if (IsImmediateDestroyForbidden())
        {
            ReportObjectError("Destroying components immediately is not permitted during physics trigger/contact, "
                              "animation event callbacks or OnValidate. You must use Destroy instead.",
                              component.GetInstanceID());
            return;
        }
        if (gameObject->IsDestroying())
        {
            ReportObjectError(kDestroyedTwice, 0);
            return;
        }
        if (gameObject->IsActivating())
        {
            ReportObjectError("Cannot destroy Component while GameObject is being activated or deactivated.",
                              gameObject->GetInstanceID());
            return;
        }
        char message[512];
        if ((force & kDestroyObjectForced) == 0 && classID == Transform::kClassID)
        {
            std::snprintf(message, sizeof(message),
                          "Can't destroy Transform component of '%s'. If you want to destroy the game object, please "
                          "call 'Destroy' on the game object instead. Destroying the transform component is not "
                          "allowed.",
                          gameObject->GetName());
            ReportObjectError(message, component.GetInstanceID());
            return;
        }
        if (classID == kRectTransformClassID)
        {
            std::snprintf(message, sizeof(message),
                          "Can't destroy RectTransform component of '%s'. If you want to destroy the game object, "
                          "please call 'Destroy' on the game object instead. Destroying the RectTransform component "
                          "is not allowed.",
                          gameObject->GetName());
            ReportObjectError(message, component.GetInstanceID());
            return;
        }
        const int32_t instanceID = component.GetInstanceID();
        if (gameObject->IsActiveInHierarchy())
        {
            component.Deactivate(1);
            if (!StillTheSameObject(instanceID, &component))
                return;
        }
        component.WillDestroyComponent();
        if (!StillTheSameObject(instanceID, &component))
            return;
        const int index = gameObject->GetComponentIndex(&component);
        if (index == -1)
            ErrorString("Component Removing internal failure");
        else
            gameObject->RemoveComponentAtIndex(index);
        DestroyAndFreeObject(&component);
        return;
    }

    if (classID != GameObject::kClassID)
    {
        if (IsDerivedFrom(classID, kAssetBundleClassID))
        {
            ReportObjectError("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
                              "destroy an AssetBundle.",
                              object->GetInstanceID());
            return;
        }
        DestroyAndFreeObject(object);
        return;
    }

    GameObject& gameObject = static_cast<GameObject&>(*object);
    if (IsImmediateDestroyForbidden())
    {
        ReportObjectError("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                          "animation event callbacks or OnValidate. You must use Destroy instead.",
                          gameObject.GetInstanceID());
        return;
    }
    if (gameObject.IsDestroying())
    {
        ReportObjectError(kDestroyedTwice, 0);
        return;
    }
    Transform* transform = gameObject.GetTransformPtr();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    if (gameObject.IsActivating() ||
        (parent != nullptr && parent->GetGameObjectPtr() != nullptr && parent->GetGameObject().IsActivating()))
    {
        ReportObjectError(kGameObjectActivating, gameObject.GetInstanceID());
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}
