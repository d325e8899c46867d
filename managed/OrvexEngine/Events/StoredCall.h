#pragma once

// The serialized records of script events: the stored arguments of a call,
// the stored call (target, method name, mode, arguments, state) and the list
// of stored calls an event owns. Data written under the records' former field
// names is read into the current fields.

#include "managed/OrvexEngine/Events/ScriptEvent.h"

namespace OrvexEngine
{
enum StoredCallState : int32_t
{
    kStoredCallStateOff = 0,
    kStoredCallStateEditorAndRuntime = 1,
    kStoredCallStateRuntimeOnly = 2,
};
ZEMBLA_ENUM(StoredCallState);

class StoredCallArguments final : public zembla::Object, public ISerializationCallbackReceiver
{
    ZEMBLA_CLASS(StoredCallArguments, zembla::Object)
public:
    zembla::Ref<::OrvexEngine::Object> get_objectArgument() { return m_ObjectArgument; }
    zembla::Ref<zembla::String> get_objectArgumentAssemblyTypeName()
    {
        return m_ObjectArgumentAssemblyTypeName;
    }
    int32_t get_intArgument() { return m_IntArgument; }
    float get_floatArgument() { return m_FloatArgument; }
    zembla::Ref<zembla::String> get_stringArgument() { return m_StringArgument; }
    bool get_boolArgument() { return m_BoolArgument; }

    // Strips the version, culture and public-key parts of the stored type
    // name's assembly, which the type look-up does not need.
    void TidyTypeName();
    void OnBeforeSerialize() override { TidyTypeName(); }
    void OnAfterDeserialize() override { TidyTypeName(); }

    // The class the stored object type name names, or the engine Object
    // class when it is empty or names nothing known.
    zembla::Class* FindObjectArgumentType();

    zembla::Ref<::OrvexEngine::Object> m_ObjectArgument;
    zembla::Ref<zembla::String> m_ObjectArgumentAssemblyTypeName;
    int32_t m_IntArgument;
    float m_FloatArgument;
    zembla::Ref<zembla::String> m_StringArgument;
    bool m_BoolArgument;
};

class StoredCall final : public zembla::Object
{
    ZEMBLA_CLASS(StoredCall, zembla::Object)
public:
    void Ctor();

    zembla::Ref<::OrvexEngine::Object> get_target() { return m_Target; }
    zembla::Ref<zembla::String> get_methodName() { return m_MethodName; }
    StoredCallMode get_mode() { return m_Mode; }
    zembla::Ref<StoredCallArguments> get_arguments() { return m_Arguments; }

    bool IsValid();
    zembla::Ref<ListenerBase> CreateListener(zembla::Ref<ScriptEventBase> event);
    static zembla::Ref<ListenerBase> CreateObjectArgumentListener(zembla::Ref<::OrvexEngine::Object> target,
                                                                  zembla::Ref<zembla::MethodInfo> method,
                                                                  zembla::Ref<StoredCallArguments> arguments);

    zembla::Ref<::OrvexEngine::Object> m_Target;
    zembla::Ref<zembla::String> m_MethodName;
    StoredCallMode m_Mode;
    zembla::Ref<StoredCallArguments> m_Arguments;
    StoredCallState m_CallState;
};

class StoredCallList final : public zembla::Object
{
    ZEMBLA_CLASS(StoredCallList, zembla::Object)
public:
    using Calls = zembla::List<zembla::Ref<StoredCall>>;

    void Ctor();
    // Turns every valid stored call, in order, into a stored listener.
    void BuildListeners(zembla::Ref<ListenerList> list, zembla::Ref<ScriptEventBase> event);

    zembla::Ref<Calls> m_Calls;
};
} // namespace OrvexEngine
