// The cameras need the object model (class registry, instance IDs, messages).
// The walk tests also listen to the messages a camera gets while it is culled
// and rendered, so the handlers go in before the tables are built.
#include "Runtime/Camera/tests/CameraTestSupport.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Testing/ObjectModelTestEnvironment.h"

// The function-local static is built on first use, so static initialisers in other source files
// may call this too. It starts empty, which the forwarder checks, and is returned by reference so
// that a test can assign to it.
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
// The cast holds because SetUp registers this handler for MeshRenderer's class ID. With no hook
// set the message is dropped.
void ForwardWillRenderObject(Object* receiver, int32_t, MessageData&)
{
    if (GetWillRenderObjectHook())
        GetWillRenderObjectHook()(*static_cast<Renderer*>(receiver));
}

// A handler is not told the message's name, so the message is a template argument and each
// instantiation passes on its own. The cast relies on registration for Camera's class ID.
template <const MessageIdentifier* kMessage>
void ForwardMessage(Object* receiver, int32_t, MessageData&)
{
    if (GetCameraMessageHook())
        GetCameraMessageHook()(*static_cast<Camera*>(receiver), kMessage->name);
}

// Brings up the object model once for the whole test program.
class CameraTestEnvironment : public ObjectModelTestEnvironment
{
public:
    void SetUp() override
    {
        InitNativeClassRegistrations();
        InitializeClassRegistry();
        // Has to exist before the RegisterMessageHandler calls below.
        CreateMessageHandler();
        InitializeGameManagerClassIDs();
        RunModuleInitializeCallbacks(GetModuleCallbacks());
        RunClassInitCallbacks();
        RunClassPostInitCallbacks();
        RegisterMessageHandler(Camera::kClassID, kOnPreCull, &ForwardMessage<&kOnPreCull>, kMessageParameterNone);
        RegisterMessageHandler(Camera::kClassID, kOnPreRender, &ForwardMessage<&kOnPreRender>, kMessageParameterNone);
        RegisterMessageHandler(Camera::kClassID, kOnPostRender, &ForwardMessage<&kOnPostRender>, kMessageParameterNone);
        RegisterMessageHandler(MeshRenderer::kClassID, kOnWillRenderObject, &ForwardWillRenderObject,
                               kMessageParameterNone);
        // Comes last, so that the tables take in the four handlers registered above.
        BuildMessageHandlerTables();
    }
};

// Runs during static initialisation, ahead of RUN_ALL_TESTS, which then calls SetUp before the
// first test. GoogleTest owns the environment and deletes it, so nothing here may.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new CameraTestEnvironment);
}
