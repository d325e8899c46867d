// Creation of script-only objects.

#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/BehaviourBindingSignatures.h"

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;

// Takes an object that already exists on the managed side and hands it to the native side, unlike
// the two functions below, which return one.
void ScriptableObject::Internal_CreateScriptableObject(Ref<ScriptableObject> self)
{
    static constinit BindingSlot<ScriptableObject_Internal_CreateScriptableObject::Function> s_Binding{
        "OrvexEngine.ScriptableObject::Internal_CreateScriptableObject(OrvexEngine.ScriptableObject)"};
    s_Binding(self.Get());
}

// Names the class by string; the result is typed as the base class, so callers wanting a derived
// type have to cast it.
Ref<ScriptableObject> ScriptableObject::CreateInstance(Ref<zembla::String> className)
{
    static constinit BindingSlot<ScriptableObject_CreateInstance::Function> s_Binding{
        "OrvexEngine.ScriptableObject::CreateInstance(System.String)"};
    return Ref<ScriptableObject>(s_Binding(className.Get()));
}

// Same result from a type object, passed as a plain zembla::Object although the signature says
// System.Type.
Ref<ScriptableObject> ScriptableObject::CreateInstanceFromType(Ref<zembla::Object> type)
{
    static constinit BindingSlot<ScriptableObject_CreateInstanceFromType::Function> s_Binding{
        "OrvexEngine.ScriptableObject::CreateInstanceFromType(System.Type)"};
    return Ref<ScriptableObject>(s_Binding(type.Get()));
}
} // namespace OrvexEngine
