#include "managed/OrvexEngine/Director/Playable.h"

#include "managed/OrvexEngine/Director/PlayableBindingSignatures.h"

#include <string>

#include "Platform/Zembla/Heap.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "managed/OrvexEngine/Math/ValueTypeSupport.h"

namespace OrvexEngine::Experimental::Director
{
namespace
{
constexpr uint32_t kPublic = zembla::kMethodAttrPublic;
constexpr uint32_t kStaticPublic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
} // namespace

void Playable::Ctor(bool createNativePlayable)
{
    m_Ptr = nullptr;
    m_UniqueId = GenerateUniqueId();
    if (createNativePlayable)
        InstantiateEnginePlayable();
}

void Playable::Release()
{
    ReleaseEnginePlayable();
    m_Ptr = nullptr;
}

void Playable::Dispose()
{
    Release();
    zembla::SuppressFinalize(this);
}

void Playable::Finalize()
{
    Release();
}

bool Playable::op_Equality(zembla::Ref<Playable> a, zembla::Ref<Playable> b)
{
    const bool aliveA = IsAlive(a.Get());
    const bool aliveB = IsAlive(b.Get());
    if (!aliveA || !aliveB)
        return aliveA == aliveB;
    return a->GetUniqueIDInternal() == b->GetUniqueIDInternal();
}

bool Playable::Equals(zembla::Ref<zembla::Object> other)
{
    zembla::Object* object = other.AsObject();
    if (object == nullptr ||
        (object->GetManagedClass() != zembla::ClassOf<Playable>() &&
         !zembla::ClassIsSubclassOf(object->GetManagedClass(), zembla::ClassOf<Playable>(), false)))
        return false;
    return op_Equality(zembla::Ref<Playable>(this), zembla::Ref<Playable>(static_cast<Playable*>(object)));
}

bool Playable::CheckPlayableValidity(zembla::Ref<Playable> playable, const char* argumentName)
{
    if (!IsAlive(playable.Get()))
        RaiseNullReferenceExceptionFormat("Playable \"%s\" is null or has been released", argumentName);
    return true;
}

bool Playable::CheckInputBounds(int32_t inputIndex, bool acceptAny)
{
    if (inputIndex == -1 && acceptAny)
        return true;
    if (inputIndex < 0)
        RaiseIndexOutOfRange("Index must be greater than 0");
    const int32_t inputCount = GetInputs()->Length();
    if (inputIndex < inputCount)
        return true;
    const std::string message = "inputIndex " + std::to_string(inputIndex) +
                                " is greater than the number of available inputs (" +
                                std::to_string(inputCount) + ").";
    RaiseIndexOutOfRange(message.c_str());
}

float Playable::GetInputWeight(int32_t inputIndex)
{
    CheckInputBounds(inputIndex);
    return GetInputWeightInternal(inputIndex);
}

void Playable::SetInputWeight(int32_t inputIndex, float weight)
{
    CheckInputBounds(inputIndex);
    SetInputWeightInternal(inputIndex, weight);
}

void Playable::GetInputs(zembla::Ref<zembla::List<zembla::Ref<Playable>>> results)
{
    if (results.IsNull())
        zembla::RaiseNullReferenceException();
    results->Clear();
    GetInputsInternal(results);
}

void Playable::GetOutputs(zembla::Ref<zembla::List<zembla::Ref<Playable>>> results)
{
    if (results.IsNull())
        zembla::RaiseNullReferenceException();
    results->Clear();
    GetOutputsInternal(results);
}

bool Playable::Connect(zembla::Ref<Playable> source, zembla::Ref<Playable> target, int32_t sourceOutputPort,
                       int32_t targetInputPort)
{
    CheckPlayableValidity(source, "source");
    source->CheckInputBounds(sourceOutputPort, true);
    if (target.IsNull())
        zembla::RaiseNullReferenceException();
    target->CheckInputBounds(targetInputPort, true);
    return ConnectInternal(source, target, sourceOutputPort, targetInputPort);
}

void Playable::Disconnect(zembla::Ref<Playable> target, int32_t inputPort)
{
    CheckPlayableValidity(target, "target");
    target->CheckInputBounds(inputPort, false);
    DisconnectInternal(target, inputPort);
}

#define PLAYABLE_SLOT(Binding, member)                                                                       \
    static constinit zembla::BindingSlot<Binding::Function> s_Binding                                        \
    {                                                                                                        \
        "OrvexEngine.Experimental.Director.Playable::" member                                                \
    }

void Playable::InstantiateEnginePlayable()
{
    PLAYABLE_SLOT(Playable_NoArgs, "InstantiateEnginePlayable()");
    s_Binding(this);
}

void Playable::ReleaseEnginePlayable()
{
    PLAYABLE_SLOT(Playable_NoArgs, "ReleaseEnginePlayable()");
    s_Binding(this);
}

int32_t Playable::GenerateUniqueId()
{
    PLAYABLE_SLOT(Playable_GenerateUniqueId, "GenerateUniqueId()");
    return s_Binding();
}

void* Playable::GetUniqueIDInternal()
{
    PLAYABLE_SLOT(Playable_GetUniqueIDInternal, "GetUniqueIDInternal()");
    return s_Binding(this);
}

void Playable::SetInputWeightInternal(int32_t inputIndex, float weight)
{
    PLAYABLE_SLOT(Playable_SetInputWeight, "SetInputWeightInternal(System.Int32,System.Single)");
    s_Binding(this, inputIndex, weight);
}

float Playable::GetInputWeightInternal(int32_t inputIndex)
{
    PLAYABLE_SLOT(Playable_GetInputWeight, "GetInputWeightInternal(System.Int32)");
    return s_Binding(this, inputIndex);
}

double Playable::get_time()
{
    PLAYABLE_SLOT(Playable_GetTime, "get_time()");
    return s_Binding(this);
}

void Playable::set_time(double value)
{
    PLAYABLE_SLOT(Playable_SetTime, "set_time(System.Double)");
    s_Binding(this, value);
}

PlayState Playable::get_state()
{
    PLAYABLE_SLOT(Playable_GetState, "get_state()");
    return s_Binding(this);
}

void Playable::set_state(PlayState value)
{
    PLAYABLE_SLOT(Playable_SetState, "set_state(OrvexEngine.Experimental.Director.PlayState)");
    s_Binding(this, value);
}

bool Playable::ConnectInternal(zembla::Ref<Playable> source, zembla::Ref<Playable> target,
                               int32_t sourceOutputPort, int32_t targetInputPort)
{
    PLAYABLE_SLOT(Playable_Connect, "ConnectInternal(OrvexEngine.Experimental.Director.Playable,"
                                    "OrvexEngine.Experimental.Director.Playable,System.Int32,System.Int32)");
    return s_Binding(source.Get(), target.Get(), sourceOutputPort, targetInputPort) != 0;
}

void Playable::DisconnectInternal(zembla::Ref<Playable> target, int32_t inputPort)
{
    PLAYABLE_SLOT(Playable_Disconnect,
                  "DisconnectInternal(OrvexEngine.Experimental.Director.Playable,System.Int32)");
    s_Binding(target.Get(), inputPort);
}

zembla::Ref<Playable> Playable::GetInput(int32_t inputPort)
{
    PLAYABLE_SLOT(Playable_GetAt, "GetInput(System.Int32)");
    return zembla::Ref<Playable>(s_Binding(this, inputPort));
}

zembla::Ref<Playable> Playable::GetOutput(int32_t outputPort)
{
    PLAYABLE_SLOT(Playable_GetAt, "GetOutput(System.Int32)");
    return zembla::Ref<Playable>(s_Binding(this, outputPort));
}

zembla::Ref<zembla::Array<zembla::Ref<Playable>>> Playable::GetInputs()
{
    PLAYABLE_SLOT(Playable_GetAll, "GetInputs()");
    return zembla::Ref<zembla::Array<zembla::Ref<Playable>>>(s_Binding(this));
}

zembla::Ref<zembla::Array<zembla::Ref<Playable>>> Playable::GetOutputs()
{
    PLAYABLE_SLOT(Playable_GetAll, "GetOutputs()");
    return zembla::Ref<zembla::Array<zembla::Ref<Playable>>>(s_Binding(this));
}

void Playable::GetInputsInternal(zembla::Ref<zembla::List<zembla::Ref<Playable>>> results)
{
    PLAYABLE_SLOT(Playable_FillList, "GetInputsInternal(System.Object)");
    s_Binding(this, results.Get());
}

void Playable::GetOutputsInternal(zembla::Ref<zembla::List<zembla::Ref<Playable>>> results)
{
    PLAYABLE_SLOT(Playable_FillList, "GetOutputsInternal(System.Object)");
    s_Binding(this, results.Get());
}

int32_t Playable::get_inputCount()
{
    PLAYABLE_SLOT(Playable_GetCount, "get_inputCount()");
    return s_Binding(this);
}

int32_t Playable::get_outputCount()
{
    PLAYABLE_SLOT(Playable_GetCount, "get_outputCount()");
    return s_Binding(this);
}

void Playable::ClearInputs()
{
    PLAYABLE_SLOT(Playable_NoArgs, "ClearInputs()");
    s_Binding(this);
}

#undef PLAYABLE_SLOT

ZEMBLA_ENUM(PlayState)
{
    c.Name("OrvexEngine.Experimental.Director", "PlayState")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<FrameData>& c)
{
    c.Name("OrvexEngine.Experimental.Director", "FrameData")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, FrameData, m_UpdateId, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, FrameData, m_Time, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, FrameData, m_LastTime, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, FrameData, m_TimeScale, zembla::kFieldAttrPrivate);
}

void ZemblaDescribe(zembla::ClassBuilder<Playable>& c)
{
    c.Name("OrvexEngine.Experimental.Director", "Playable")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, Playable, m_Ptr, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Playable, m_UniqueId, zembla::kFieldAttrPrivate);
    c.Method<&Playable::Release>("Release", kPublic);
    c.Method<&Playable::op_Equality>("op_Equality", kStaticPublic | zembla::kMethodAttrSpecialName);
    c.Method<&Playable::op_Inequality>("op_Inequality", kStaticPublic | zembla::kMethodAttrSpecialName);
    c.Method<&Playable::op_Implicit>("op_Implicit", kStaticPublic | zembla::kMethodAttrSpecialName);
    c.Method<&Playable::Dispose>("Dispose", kPublic);
    c.Method<&Playable::GenerateUniqueId>("GenerateUniqueId", kStaticPublic);
    c.Method<&Playable::get_time>("get_time", kPublic);
    c.Method<&Playable::set_time>("set_time", kPublic);
    c.Method<&Playable::get_state>("get_state", kPublic);
    c.Method<&Playable::set_state>("set_state", kPublic);
    c.Method<&Playable::get_inputCount>("get_inputCount", kPublic);
    c.Method<&Playable::get_outputCount>("get_outputCount", kPublic);
    c.Method<&Playable::ClearInputs>("ClearInputs", kPublic);
    constexpr uint32_t kVirtual = kPublic | zembla::kMethodAttrVirtual;
    c.Method<&Playable::PrepareFrame>("PrepareFrame", kVirtual);
    c.Method<&Playable::ProcessFrame>("ProcessFrame", kVirtual);
    c.Method<&Playable::OnSetTime>("OnSetTime", kVirtual);
    c.Method<&Playable::OnSetPlayState>("OnSetPlayState", kVirtual);
}

ZEMBLA_REGISTER(FrameData);
ZEMBLA_REGISTER(Playable);
} // namespace OrvexEngine::Experimental::Director
