// The canvas classes need the object model and the camera; a listener class
// counts the canvas messages, so its handlers go in before the tables are built.
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/UI/tests/UITestSupport.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"

namespace
{
// The base class is registered first, because the listener's entry names Component as its parent.
void RegisterListenerClass()
{
    RegisterBaseClassIfNeeded(Component::kClassID);
    RegisterObjectClass(CanvasMessageListener::kClassID, Component::kClassID, "CanvasMessageListener",
                        sizeof(CanvasMessageListener), &ProduceObjectOfClass<CanvasMessageListener>, false);
}

// The counter is a template argument, so every message gets its own plain function that can be
// registered without extra state. The cast relies on the handler being registered for the
// listener's class ID alone.
template <int CanvasMessageListener::*kCounter> void Count(Object* receiver, int32_t, MessageData&)
{
    ++(static_cast<CanvasMessageListener*>(receiver)->*kCounter);
}

class UITestEnvironment : public ObjectModelTestEnvironment
{
protected:
    void RegisterTestClasses() override
    {
        RegisterClassCallbacks(CanvasMessageListener::kClassID, &RegisterListenerClass, nullptr, nullptr,
                               nullptr);
    }

    void RegisterTestMessageHandlers() override
    {
        // Three messages are tied to three separate counters, so a test can tell which of them
        // arrived.
        RegisterMessageHandler(CanvasMessageListener::kClassID, kOnCanvasGroupChanged,
                               &Count<&CanvasMessageListener::groupChanged>, kMessageParameterNone);
        RegisterMessageHandler(CanvasMessageListener::kClassID, kOnCanvasHierarchyChanged,
                               &Count<&CanvasMessageListener::hierarchyChanged>, kMessageParameterNone);
        RegisterMessageHandler(CanvasMessageListener::kClassID, kOnRectTransformDimensionsChange,
                               &Count<&CanvasMessageListener::dimensionsChanged>, kMessageParameterNone);
    }
};

// Runs during static initialisation, since googletest wants its environments added before the
// tests start. googletest owns the object and deletes it, so this pointer must not be deleted.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new UITestEnvironment);
} // namespace
