/*
 * Holds the runtime side of an animation clip: serializing it, answering speed, length and looping
 * queries, finding the events a play head passed, and telling users when the clip changes or goes
 * away. Transfer drives loading and saving in a fixed field order and hands the rotation curves,
 * the muscle clip and the bindings to helpers. Those helpers depend on fields moved before them,
 * such as m_Compressed and m_MuscleClipSize. The muscle clip lives in m_ClipAllocator, and the
 * queries read it through m_MuscleClip, returning zero or false when it is null. Older data is
 * upgraded during a converting read, by renaming curves, deriving m_Legacy and rebuilding
 * bindings.
 */
#include "Runtime/Animation/Clips/AnimationClip.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "Runtime/Animation/Kinetra/Clip/HumanCurveNames.h"
#include "Runtime/Animation/Kinetra/Names/KnownNames.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr int kAnimatorClassID = 95;
constexpr int kTransformClassID = 4;
// Human curve rows 0 .. 13 are the motion and root transform names.
constexpr int32_t kLastRootCurveIndex = 13;
constexpr uint32_t kVectorMetaFlags = kHiddenFieldFlag;
constexpr uint32_t kCompressionMetaFlags = kHideInSimplifiedViewFlag;

// Hashes exactly size() bytes, so the terminating zero stays out. The result is the key for
// FindHumanCurveIndex, so both sides have to hash names the same way.
uint32_t ComputeCurveNameCRC(const EngineString& text)
{
    return CRC32End(CRC32Update(CRC32Begin(), text.c_str(), text.size()));
}

// The clip's two binding arrays as the one stored record.
struct ClipBindingConstant
{
    // Both members are references, so a read through this record fills the clip's own arrays
    // directly and nothing has to be copied back.
    dynamic_array<GenericBinding>& genericBindings;
    dynamic_array<PPtr<Object>>& pptrCurveMapping;

    // The stored type name is spelled out here and does not follow the C++ struct name.
    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }
};

// Guards the calls to DidReadLastField and IsVersionSmallerOrEqual, so other transfer types never
// compile them.
template <class TransferFunction> constexpr bool IsConvertingRead()
{
    return std::is_same_v<TransferFunction, ConvertingRead>;
}
} // namespace

AnimationClip::AnimationClip(MemoryLabel label, CreationMode mode)
    : Motion(label, mode), m_Bounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f))
{
}

AnimationClip::~AnimationClip()
{
    // The muscle clip was placed in allocator memory, so it is not deleted on its own: Release
    // gives its block back. The pointer is cleared first so that it never refers to released
    // memory.
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_ClipAllocator.Release();
}

void AnimationClip::RegisterClass()
{
    RegisterBaseClassIfNeeded(Motion::kClassID);
    RegisterObjectClass(kClassID, Motion::kClassID, "AnimationClip", sizeof(AnimationClip),
                        &ProduceObjectOfClass<AnimationClip>, false);
}

void AnimationClip::InitializeClass()
{
    kinetra::BuildHumanCurveNames();
}

void AnimationClip::CleanupBeforeDestroy()
{
    // Users hear of the deletion before the base class cleans up, while the clip's data is still
    // in place.
    m_Users.SendMessageToAll(kOnDidDeleteMotion);
    Motion::CleanupBeforeDestroy();
}

void AnimationClip::AwakeAfterLoad(int awakeMode)
{
    Motion::AwakeAfterLoad(awakeMode);
    // Sent after the base class has finished, so users that react by reading the clip find it
    // loaded.
    m_Users.SendMessageToAll(kOnDidModifyMotion);
}

void AnimationClip::SetName(const char* name)
{
    // The comparison has to come before Motion::SetName, which would otherwise make both names
    // equal. A null name counts as the empty string, and setting the same name again sends no
    // message.
    const bool changed = std::strcmp(GetName(), name != nullptr ? name : "") != 0;
    Motion::SetName(name);
    if (changed)
        m_Users.SendMessageToAll(kOnDidModifyMotion);
}

// Length comes from the muscle clip alone: a start of 0.5 and a stop of 2.0 give 1.5. A clip with
// nothing but classic curves reports 0.
float AnimationClip::GetLength()
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime : 0.0f;
}

float AnimationClip::GetAverageAngularSpeed()
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed()
{
    if (m_MuscleClip == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(m_MuscleClip->m_AverageSpeed.x, m_MuscleClip->m_AverageSpeed.y,
                    m_MuscleClip->m_AverageSpeed.z);
}

float AnimationClip::GetApparentSpeed()
{
    const Vector3f v = GetAverageSpeed();
    const double w = GetAverageAngularSpeed();
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Turning raises the apparent speed. An average velocity of (3, 0, 4) has length 5, and with
    // an angular speed of 2 the result is 5 * (1 + 1 * 1) = 10. A clip that turns without moving
    // still gives 0.
    return static_cast<float>(static_cast<double>(length) * (1.0 + (w * 0.5) * (w * 0.5)));
}

bool AnimationClip::IsHumanMotion()
{
    // Rows up to 13 are skipped, so a clip whose Animator curves only move the root does not count
    // as human by this test.
    for (const FloatCurve& curve : m_FloatCurves)
        if (curve.classID == kAnimatorClassID &&
            kinetra::FindHumanCurveIndex(ComputeCurveNameCRC(curve.attribute)) > kLastRootCurveIndex)
            return true;
    // Bindings are consulted only when a muscle clip exists, and here a single Animator binding is
    // enough, whatever its attribute.
    if (m_MuscleClip != nullptr)
        for (const GenericBinding& binding : m_GenericBindings)
            if (binding.classID == kAnimatorClassID)
                return true;
    return false;
}

bool AnimationClip::IsLooping()
{
    // The loop flag of the muscle clip decides; m_WrapMode plays no part.
    return m_MuscleClip != nullptr && m_MuscleClip->m_LoopTime;
}

dynamic_array<PPtr<AnimationClip>> AnimationClip::GetAnimationClips()
{
    dynamic_array<PPtr<AnimationClip>> clips(kMemDynamicArray);
    clips.push_back(PPtr<AnimationClip>(this));
    return clips;
}

// Returns indices into m_Events, replacing what out held. The early exits below rely on m_Events
// being sorted by ascending time. A sweep with equal ends yields nothing.
void AnimationClip::CollectSweptEvents(bool reverse, float from, float to, dynamic_array<int32_t>& out) const
{
    out.clear();
    const int32_t count = static_cast<int32_t>(m_Events.size());
    if (from == to)
        return;
    if (!reverse)
    {
        if (from < to)
        {
            // The start is excluded and the end included, so back-to-back sweeps do not repeat an
            // event. With events at 0.1, 0.5 and 0.9, a sweep from 0.1 to 0.5 yields index 1, and
            // the next one from 0.5 leaves it out.
            for (int32_t i = 0; i < count; ++i)
            {
                const float time = m_Events[i].time;
                if (time > to)
                    break;
                if (time > from)
                    out.push_back(i);
            }
            return;
        }
        // Wrapped forwards: first the events after the start, then those before the end. With
        // events at 0.1, 0.5 and 0.9, going from 0.8 to 0.2 yields index 2 and then 0, which is
        // why this takes two passes.
        for (int32_t i = 0; i < count; ++i)
            if (m_Events[i].time > from)
                out.push_back(i);
        for (int32_t i = 0; i < count; ++i)
            if (m_Events[i].time < to)
                out.push_back(i);
        return;
    }
    if (to < from)
    {
        // Walks from the last event down so that indices come out in backwards firing order. The
        // start is again excluded and the end included: 0.9 down to 0.5 yields only the event at
        // 0.5.
        for (int32_t i = count - 1; i >= 0; --i)
        {
            const float time = m_Events[i].time;
            if (time < from && time >= to)
                out.push_back(i);
            if (time <= to)
                break;
        }
        return;
    }
    // Wrapped backwards: the events before the start in descending order, then those after the
    // end. With the same three times, going from 0.2 to 0.8 yields index 0 and then 2.
    for (int32_t i = count - 1; i >= 0; --i)
        if (m_Events[i].time < from)
            out.push_back(i);
    for (int32_t i = count - 1; i >= 0; --i)
        if (m_Events[i].time > to)
            out.push_back(i);
}

void AnimationClip::FireAnimationEvents(Component& animator, const AnimatorStateInfo* stateInfo,
                                        const AnimatorClipInfo* clipInfo, bool reverse, float from, float to)
{
    // The indices are collected before the first dispatch and looked up in m_Events one by one, so
    // that list must keep its entries until the loop ends.
    dynamic_array<int32_t> swept(kMemTempAlloc);
    CollectSweptEvents(reverse, from, to, swept);
    for (int32_t index : swept)
        DispatchAnimationEvent(m_Events[index], animator, nullptr, stateInfo, clipInfo);
}

void AnimationClip::CompressRotationCurves(std::vector<CompressedAnimationCurve>& out) const
{
    out.clear();
    out.resize(m_RotationCurves.size());
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const AnimationCurveQuaternion& curve = m_RotationCurves[i].curve;
        // Only the first key is tested, which is enough when keys are in time order. The small
        // tolerance lets rounding noise just below zero pass, and the flag limits the message to
        // one per call, however many curves qualify.
        if (!warned && curve.GetKeyCount() > 0 && curve.GetKeys()[0].time < -0.00001f)
        {
            warned = true;
            const std::string message =
                std::string("Animation Clip ") + GetName() +
                " contains negative time keys. This may cause your animation to look wrong, "
                "as negative time keys are not supported in compressed animation clips!";
            LogStringObject(message.c_str(), GetInstanceID());
        }
        CompressedAnimationCurve::EncodeRotationCurve(out[i], m_RotationCurves[i]);
    }
}

void AnimationClip::DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& compressed)
{
    // The result takes the size of the input, so an empty input leaves the clip without rotation
    // curves.
    m_RotationCurves.resize(compressed.size());
    for (size_t i = 0; i < compressed.size(); ++i)
        CompressedAnimationCurve::DecodeRotationCurve(compressed[i], m_RotationCurves[i]);
}

void AnimationClip::RenameMotionCurvesToRoot()
{
    static const char* const kRenamed[][2] = {{"MotionT.x", "RootT.x"}, {"MotionT.y", "RootT.y"},
                                              {"MotionT.z", "RootT.z"}, {"MotionQ.x", "RootQ.x"},
                                              {"MotionQ.y", "RootQ.y"}, {"MotionQ.z", "RootQ.z"},
                                              {"MotionQ.w", "RootQ.w"}};
    for (FloatCurve& curve : m_FloatCurves)
    {
        // Curves on other classes may carry the same attribute text and keep it.
        if (curve.classID != kAnimatorClassID)
            continue;
        for (const auto& rename : kRenamed)
            if (std::strcmp(curve.attribute.c_str(), rename[0]) == 0)
            {
                curve.attribute = rename[1];
                break;
            }
    }
}

// Appends one binding per animated quantity by walking the value array, whose entries are single
// floats. Position, rotation and scale components must therefore lie next to each other. An array
// of one position, one rotation and one plain float has 8 entries; the index goes 0, 3, 7, 8 and
// three bindings result. Nothing is appended without a muscle clip, a clip in it, or values.
void AnimationClip::RebuildGenericBindings()
{
    if (m_MuscleClip == nullptr || m_MuscleClip->m_Clip.IsNull())
        return;
    const kinetra::ValueArrayConstant* values = m_MuscleClip->m_Clip->m_Binding.Get();
    if (values == nullptr || values->m_Count == 0)
        return;
    const uint32_t positionID = kinetra::GetKnownNameID(kinetra::kKnownNamePositionX);
    const uint32_t rotationID = kinetra::GetKnownNameID(kinetra::kKnownNameQuaternionX);
    const uint32_t scaleID = kinetra::GetKnownNameID(kinetra::kKnownNameScaleX);
    uint32_t i = 0;
    while (i < values->m_Count)
    {
        const kinetra::ValueConstant& value = values->m_ValueArray[i];
        GenericBinding binding;
        uint32_t consumed = 1;
        if (value.m_TypeID == positionID || value.m_TypeID == rotationID || value.m_TypeID == scaleID)
        {
            binding.path = value.m_ID;
            binding.classID = kTransformClassID;
            // The channel kinds are 1 for position, 2 for rotation and 3 for scale. The type of
            // the first component decides for the whole group.
            binding.attribute = value.m_TypeID == positionID ? 1 : value.m_TypeID == rotationID ? 2 : 3;
            consumed = value.m_TypeID == rotationID ? 4 : 3;
        }
        else
        {
            // A plain value is identified by its ID alone, so it becomes the attribute and the
            // path keeps its default.
            binding.attribute = value.m_ID;
            binding.classID = kAnimatorClassID;
        }
        m_GenericBindings.push_back(binding);
        i += consumed;
    }
}

// Moves the rotation curves in one of two forms, chosen by m_Compressed, which must already have
// been transferred. The reading and writing branches visit the same fields in the same order, so a
// change to one needs the same change in the other.
template <class TransferFunction> void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    const bool keepCompressed = (transfer.GetFlags() & kTransferNoCompressedRotationCurves) == 0;
    if constexpr (TransferFunction::kIsReading)
    {
        if (m_Compressed)
        {
            // The plain field is present in compressed data too, so it is read into a throwaway
            // list to keep the stream in step.
            std::vector<QuaternionCurve> dropped;
            transfer.Transfer(dropped, "m_RotationCurves", kVectorMetaFlags);
            if (keepCompressed)
            {
                std::vector<CompressedAnimationCurve> compressed;
                transfer.Transfer(compressed, "m_CompressedRotationCurves", kVectorMetaFlags);
                // A converting read can find the compressed field absent. Unpacking the empty list
                // would then wipe m_RotationCurves, so the curves are left as they are.
                bool found = true;
                if constexpr (IsConvertingRead<TransferFunction>())
                    found = transfer.DidReadLastField();
                if (found)
                    DecompressRotationCurves(compressed);
            }
        }
        else
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kVectorMetaFlags);
            std::vector<CompressedAnimationCurve> dropped;
            transfer.Transfer(dropped, "m_CompressedRotationCurves", kVectorMetaFlags);
        }
    }
    else
    {
        if (m_Compressed)
        {
            std::vector<QuaternionCurve> empty;
            transfer.Transfer(empty, "m_RotationCurves", kVectorMetaFlags);
            if (keepCompressed)
            {
                std::vector<CompressedAnimationCurve> compressed;
                // Packing costs work for every curve, so it is done only for a real write. Other
                // traversals still visit the field, with an empty list.
                if constexpr (TransferFunction::kIsWriting)
                    CompressRotationCurves(compressed);
                transfer.Transfer(compressed, "m_CompressedRotationCurves", kVectorMetaFlags);
            }
        }
        else
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kVectorMetaFlags);
            std::vector<CompressedAnimationCurve> empty;
            transfer.Transfer(empty, "m_CompressedRotationCurves", kVectorMetaFlags);
        }
    }
}

template <class TransferFunction> void AnimationClip::TransferMuscleClip(TransferFunction& transfer)
{
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
    if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
        return; // the muscle clip holds no references
    else
    {
        // A missing muscle clip is created here for writing and other traversals as well as for
        // reading, because the transfer below needs an object to work on. An existing one is
        // reused.
        if (m_MuscleClip == nullptr)
        {
            // The recorded size is a hint: a size beyond what the stream
            // still holds cannot be the muscle clip's and reserves nothing.
            if constexpr (TransferFunction::kIsReading)
            {
                if (m_MuscleClipSize != 0 && m_MuscleClipSize <= transfer.GetCachedReader().GetBytesLeft())
                    m_ClipAllocator.Reserve(m_MuscleClipSize);
            }
            else if constexpr (TransferFunction::kIsWriting)
            {
                if (m_MuscleClipSize != 0)
                    m_ClipAllocator.Reserve(m_MuscleClipSize);
            }
            void* memory = m_ClipAllocator.Allocate(sizeof(kinetra::ClipMuscleConstant),
                                                    alignof(kinetra::ClipMuscleConstant));
            if (memory == nullptr)
            {
                ErrorStringObject(
                    "The animation clip's muscle clip could not be allocated: the clip has no runtime data.",
                    GetInstanceID());
                // Returning here leaves the muscle clip's data unread in the stream, so the reader
                // is told that the stream cannot be trusted.
                if constexpr (TransferFunction::kIsReading)
                    transfer.GetCachedReader().ReportCorruptedOnce();
                return;
            }
            m_MuscleClip = new (memory) kinetra::ClipMuscleConstant();
        }
        if constexpr (requires { transfer.m_UserData; })
        {
            // Lends the clip's allocator to the nested transfer and puts the previous value back
            // afterwards, so later fields see the outer user data. The cast to the base class must
            // happen before the pointer turns into void*, since whoever casts it back has to name
            // that same type.
            void* previous = transfer.m_UserData;
            transfer.m_UserData = static_cast<kinetra::memory::Allocator*>(&m_ClipAllocator);
            transfer.Transfer(*m_MuscleClip, "m_MuscleClip");
            transfer.m_UserData = previous;
        }
        else
            transfer.Transfer(*m_MuscleClip, "m_MuscleClip");
    }
}

template <class TransferFunction> void AnimationClip::TransferBindingConstant(TransferFunction& transfer)
{
    ClipBindingConstant constant{m_GenericBindings, m_PPtrCurveMapping};
    transfer.Transfer(constant, "m_ClipBindingConstant");
    if constexpr (IsConvertingRead<TransferFunction>())
    {
        // Data from before clips kept their bindings: rebuild them from the
        // muscle clip. Stored bindings stay as they are, in step with the curves.
        if (!transfer.DidReadLastField())
            RebuildGenericBindings();
    }
}

// The order of these calls is the stored layout, shared by reading and writing.
template <class TransferFunction> void AnimationClip::Transfer(TransferFunction& transfer)
{
    Motion::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Legacy, "m_Legacy");
    transfer.Transfer(m_Compressed, "m_Compressed", kCompressionMetaFlags);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kCompressionMetaFlags);
    transfer.Align();
    // Remapping of references passes over these curve sets but still visits the float and object
    // curves below.
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        TransferRotationCurves(transfer);
        transfer.Transfer(m_EulerCurves, "m_EulerCurves", kVectorMetaFlags);
        transfer.Transfer(m_PositionCurves, "m_PositionCurves", kVectorMetaFlags);
        transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kVectorMetaFlags);
    }
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kVectorMetaFlags);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kVectorMetaFlags);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    if constexpr (IsConvertingRead<TransferFunction>())
    {
        // Needs the float curves read above. On a freshly created clip the muscle clip is not
        // loaded yet, so IsHumanMotion judges by those curves alone.
        if (transfer.IsVersionSmallerOrEqual(4) && !IsHumanMotion())
            RenameMotionCurvesToRoot();
        if (transfer.IsVersionSmallerOrEqual(5))
        {
            // Starts at 1 so that data without the field ends up as legacy. The result replaces
            // the m_Legacy value transferred above. Data of version 5 takes only this step, while
            // version 4 also goes through the renaming check.
            int32_t animationType = 1;
            transfer.Transfer(animationType, "m_AnimationType");
            m_Legacy = animationType == 1;
        }
    }
    // The muscle clip goes before the bindings, which may have to be rebuilt from it.
    TransferMuscleClip(transfer);
    TransferBindingConstant(transfer);
    transfer.Transfer(m_Events, "m_Events", kVectorMetaFlags);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(AnimationClip)
