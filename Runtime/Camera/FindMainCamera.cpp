/*
 * Searches the objects carrying the main camera tag, in the order the tag lookup gives them, and
 * each object's components by index, stopping at the first match.
 */
#include "Runtime/Camera/FindMainCamera.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"

Camera* FindMainCamera()
{
    dynamic_array<GameObject*> tagged(kMemTempAlloc);
    FindGameObjectsWithTag(kMainCameraTag, tagged);
    for (GameObject* gameObject : tagged)
    {
        if (gameObject == nullptr || !gameObject->IsActive())
            continue;
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Component& component = gameObject->GetComponentAtIndex(i);
            // Compares the exact class ID, which makes the cast below valid.
            if (component.GetClassID() != Camera::kClassID)
                continue;
            auto& camera = static_cast<Camera&>(component);
            if (camera.GetEnabled())
                return &camera;
        }
    }
    return nullptr;
}
