// The cameras need the object model (class registry, instance IDs, messages).
// The walk tests also listen to the messages a camera gets while it is culled
// and rendered, and to "OnWillRenderObject" through a test component, so the
// handlers go in before the tables are built.
#include "Runtime/Camera/tests/CameraTestSupport.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"

CameraMessageHook& GetCameraMessageHook()
{
    static CameraMessageHook hook;
    return hook;
}

WillRenderObjectHook& GetWillRenderObjectHook()
{
    static WillRenderObjectHook hook;
    return hook;
}

namespace
{
void ForwardWillRenderObject(Object* receiver, int32_t, MessageData&)
{
    GameObject* gameObject = static_cast<Component*>(receiver)->GetGameObjectPtr();
    Component* renderer =
        gameObject != nullptr ? gameObject->FindComponentDerivedFrom(Renderer::kClassID) : nullptr;
    if (GetWillRenderObjectHook() && renderer != nullptr)
        GetWillRenderObjectHook()(*static_cast<Renderer*>(renderer));
}

template <const MessageIdentifier* kMessage> void ForwardMessage(Object* receiver, int32_t, MessageData&)
{
    if (GetCameraMessageHook())
        GetCameraMessageHook()(*static_cast<Camera*>(receiver), kMessage->name);
}

class CameraTestEnvironment : public ObjectModelTestEnvironment
{
protected:
    void RegisterTestClasses() override
    {
        RegisterClassCallbacks(WillRenderObjectReceiver::kClassID, &WillRenderObjectReceiver::RegisterClass,
                               &WillRenderObjectReceiver::InitializeClass, nullptr, nullptr);
    }

    void RegisterTestMessageHandlers() override
    {
        RegisterMessageHandler(Camera::kClassID, kOnPreCull, &ForwardMessage<&kOnPreCull>,
                               kMessageParameterNone);
        RegisterMessageHandler(Camera::kClassID, kOnPreRender, &ForwardMessage<&kOnPreRender>,
                               kMessageParameterNone);
        RegisterMessageHandler(Camera::kClassID, kOnPostRender, &ForwardMessage<&kOnPostRender>,
                               kMessageParameterNone);
    }
};

testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new CameraTestEnvironment);
} // namespace

void WillRenderObjectReceiver::RegisterClass()
{
    RegisterObjectClass(kClassID, Component::kClassID, "WillRenderObjectReceiver",
                        sizeof(WillRenderObjectReceiver), &ProduceObjectOfClass<WillRenderObjectReceiver>,
                        false);
}

void WillRenderObjectReceiver::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnWillRenderObject, &ForwardWillRenderObject, kMessageParameterNone);
}

WillRenderObjectReceiver& WillRenderObjectReceiver::AddTo(GameObject& gameObject)
{
    // Attached directly: the add-component path takes one component of a
    // native class per game object, and the tests stack two.
    auto* receiver = static_cast<WillRenderObjectReceiver*>(
        ProduceObject(kClassID, 0, kMemBaseObject, kCreationModeRegister));
    receiver->Reset();
    gameObject.AttachComponent(*receiver);
    return *receiver;
}
