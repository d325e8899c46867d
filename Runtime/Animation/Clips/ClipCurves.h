/*
 * Defines the memory layout of a clip's curves and how each passes through the transfer functions.
 * The SerializeTraits specializations nest: a clip curve transfers its keyed curve, which
 * transfers its keys. Rotation and vector curves share TransferKeyedCurve, whose keys come from
 * the native stream as one raw block and go field by field elsewhere. Both routes have to agree on
 * the same bytes, so the key structs, their traits and the size checks must change together.
 */
#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/AnimationCurve.h"
#include "Runtime/Foundation/Math/AnimationCurveQuaternion.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Meshes/Compression/CompressedAnimationCurve.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

class MonoScript;

// The keyed curve sets of a clip, as they are stored: rotation, Euler,
// position and scale curves per transform path, float and object-reference
// curves per path, attribute, class and script.

struct KeyframeVector3
{
    // The member order is the stored order, since TransferKeys reads floats straight over the
    // struct: one for the time and three for each vector, ten in all.
    float time = 0.0f;
    Vector3f value = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f inSlope = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f outSlope = Vector3f(0.0f, 0.0f, 0.0f);
};
// Ten floats of 4 bytes make 40, and thirteen make 52. Padding or an added member would shift each
// later key in the block read, so it fails here at compile time.
static_assert(sizeof(KeyframeVector3) == 40, "vector keys are read as 40-byte blocks");
static_assert(sizeof(KeyframeQuaternion) == 52, "rotation keys are read as 52-byte blocks");

// A keyed Vector3 curve; replacing its keys drops the evaluation cache.
class AnimationCurveVector3
{
public:
    using Cache = AnimationCurveQuaternion::Cache;

    AnimationCurveVector3() : m_Curve(kMemAnimation) {}
    // The caches are derived from the keys. m_Curve is public and does not reset them itself, so
    // code that edits the keys has to call this, as TransferKeyedCurve does after reading.
    void InvalidateCache()
    {
        m_Cache = Cache();
        m_ClampCache = Cache();
    }
    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }

    Cache m_Cache;
    Cache m_ClampCache;
    dynamic_array<KeyframeVector3> m_Curve;
    int32_t m_PreInfinity = 2;
    int32_t m_PostInfinity = 2;
    int32_t m_RotationOrder = 4;
};

struct Vector3Curve
{
    EngineString path;
    AnimationCurveVector3 curve;
};

struct FloatCurve
{
    AnimationCurve curve;
    EngineString attribute;
    EngineString path;
    int32_t classID = 0;
    PPtr<MonoScript> script;
};

struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;
};

struct PPtrCurve
{
    dynamic_array<PPtrKeyframe> curve{kMemAnimation};
    EngineString attribute;
    EngineString path;
    int32_t classID = 0;
    PPtr<MonoScript> script;
};

namespace clipcurves
{
// Meta flag of the value and slope nodes of rotation and vector keys.
constexpr uint32_t kKeyValueMetaFlags = kVectorFieldFlag;
// Used for the key array, the infinity and rotation order fields, and the object references of
// curves and keys.
constexpr uint32_t kCurveMetaFlags = kHiddenFieldFlag;

// The key arrays of rotation and vector curves: in the native stream one
// block of whole keys, elsewhere key by key.
template <class Key, class TransferFunction>
void TransferKeys(dynamic_array<Key>& keys, TransferFunction& transfer)
{
    // The route is chosen at compile time. Only StreamRead takes the raw block; other transfers go
    // through the traits of the key type and so see each field by name.
    if constexpr (std::is_same_v<TransferFunction, StreamRead>)
    {
        int32_t count = 0;
        transfer.Transfer(count, "size");
        // The count comes from the data, so it is checked against the key size before any memory
        // is sized by it. An implausible one leaves the curve without keys.
        if (!transfer.GetCachedReader().IsCountPlausible(count, sizeof(Key)))
            count = 0;
        ResizeArrayForRead(keys, static_cast<size_t>(count), kMemAnimation);
        // The block is counted in floats: three vector keys give 3 * (40 / 4) = 30. An empty array
        // is skipped, as it has no storage to read into.
        if (count != 0)
            transfer.ReadBasicDataArray(reinterpret_cast<float*>(keys.data()),
                                        static_cast<size_t>(count) * (sizeof(Key) / sizeof(float)));
    }
    else
        transfer.Transfer(keys, "m_Curve", kCurveMetaFlags);
}

// Works for both curve classes because they use the same member names. The keys come first in the
// stream, followed by the three settings.
template <class Curve, class TransferFunction>
void TransferKeyedCurve(Curve& data, TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferKeys(data.m_Curve, transfer);
    transfer.Transfer(data.m_PreInfinity, "m_PreInfinity", kCurveMetaFlags);
    transfer.Transfer(data.m_PostInfinity, "m_PostInfinity", kCurveMetaFlags);
    transfer.Transfer(data.m_RotationOrder, "m_RotationOrder", kCurveMetaFlags);
    // Without this, evaluation could go on using segments cached from the keys that were just
    // replaced.
    if constexpr (TransferFunction::kIsReading)
        data.InvalidateCache();
}

// A string can end at any byte, so the align puts the next field back on the stream's boundary.
// Leaving it out for one string would misplace all that follows.
template <class TransferFunction>
void TransferAlignedString(EngineString& text, const char* name, TransferFunction& transfer)
{
    transfer.Transfer(text, name);
    transfer.Align();
}
} // namespace clipcurves

template <> struct SerializeTraits<KeyframeQuaternion>
{
    // Names and order have to follow the struct's members, because the native stream reads the
    // same data as a raw block without coming through here.
    template <class TransferFunction>
    static void Transfer(KeyframeQuaternion& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.time, "time");
        transfer.Transfer(data.value, "value", clipcurves::kKeyValueMetaFlags);
        transfer.Transfer(data.inSlope, "inSlope", clipcurves::kKeyValueMetaFlags);
        transfer.Transfer(data.outSlope, "outSlope", clipcurves::kKeyValueMetaFlags);
    }
};
template <> struct SerializedSizeLowerBound<KeyframeQuaternion>
{
    // Thirteen floats of 4 bytes. The bound is exact, as a key has no part of varying length.
    static constexpr uint64_t value = 52;
};

template <> struct SerializeTraits<KeyframeVector3>
{
    template <class TransferFunction> static void Transfer(KeyframeVector3& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.time, "time");
        transfer.Transfer(data.value, "value", clipcurves::kKeyValueMetaFlags);
        transfer.Transfer(data.inSlope, "inSlope", clipcurves::kKeyValueMetaFlags);
        transfer.Transfer(data.outSlope, "outSlope", clipcurves::kKeyValueMetaFlags);
    }
};
template <> struct SerializedSizeLowerBound<KeyframeVector3>
{
    // Ten floats of 4 bytes, again the exact size of a key.
    static constexpr uint64_t value = 40;
};

template <> struct SerializeTraits<AnimationCurveQuaternion>
{
    template <class TransferFunction>
    static void Transfer(AnimationCurveQuaternion& data, TransferFunction& transfer)
    {
        clipcurves::TransferKeyedCurve(data, transfer);
    }
};
template <> struct SerializeTraits<AnimationCurveVector3>
{
    template <class TransferFunction>
    static void Transfer(AnimationCurveVector3& data, TransferFunction& transfer)
    {
        clipcurves::TransferKeyedCurve(data, transfer);
    }
};

template <> struct SerializeTraits<QuaternionCurve>
{
    // The curve is stored before the path, and the trailing align leaves the next array element on
    // a boundary.
    template <class TransferFunction> static void Transfer(QuaternionCurve& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.curve, "curve");
        clipcurves::TransferAlignedString(data.path, "path", transfer);
    }
};
template <> struct SerializeTraits<Vector3Curve>
{
    // The stream order is the reverse of the member order in Vector3Curve: the curve comes first,
    // then the path.
    template <class TransferFunction> static void Transfer(Vector3Curve& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.curve, "curve");
        clipcurves::TransferAlignedString(data.path, "path", transfer);
    }
};
template <> struct SerializeTraits<FloatCurve>
{
    // Each of the two strings is aligned separately, so classID starts on a boundary whatever
    // their lengths.
    template <class TransferFunction> static void Transfer(FloatCurve& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.curve, "curve");
        clipcurves::TransferAlignedString(data.attribute, "attribute", transfer);
        clipcurves::TransferAlignedString(data.path, "path", transfer);
        transfer.Transfer(data.classID, "classID");
        transfer.Transfer(data.script, "script", clipcurves::kCurveMetaFlags);
    }
};
template <> struct SerializeTraits<PPtrKeyframe>
{
    // Object keys have no raw block route: the value is a reference that has to pass through the
    // PPtr transfer, so these arrays go key by key in each stream.
    template <class TransferFunction> static void Transfer(PPtrKeyframe& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.time, "time");
        transfer.Transfer(data.value, "value", clipcurves::kCurveMetaFlags);
    }
};
template <> struct SerializeTraits<PPtrCurve>
{
    // The same layout as FloatCurve after the curve itself; only the kind of key differs.
    template <class TransferFunction> static void Transfer(PPtrCurve& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.curve, "curve");
        clipcurves::TransferAlignedString(data.attribute, "attribute", transfer);
        clipcurves::TransferAlignedString(data.path, "path", transfer);
        transfer.Transfer(data.classID, "classID");
        transfer.Transfer(data.script, "script", clipcurves::kCurveMetaFlags);
    }
};
// Here the path comes first, unlike in the other curves. Times, values and slopes pass through in
// their compressed form; nothing is unpacked at this point.
template <> struct SerializeTraits<CompressedAnimationCurve>
{
    template <class TransferFunction>
    static void Transfer(CompressedAnimationCurve& data, TransferFunction& transfer)
    {
        clipcurves::TransferAlignedString(data.m_Path, "m_Path", transfer);
        transfer.Transfer(data.m_Times, "m_Times");
        transfer.Transfer(data.m_Values, "m_Values");
        transfer.Transfer(data.m_Slopes, "m_Slopes");
        transfer.Transfer(data.m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(data.m_PostInfinity, "m_PostInfinity");
    }
};

// Both key types are named "Keyframe" and both curve classes "AnimationCurve", so the name alone
// does not tell rotation from vector data; the type of the value and slope fields does.
ORVEX_SERIALIZE_TYPE_NAME(KeyframeQuaternion, "Keyframe");
ORVEX_SERIALIZE_TYPE_NAME(KeyframeVector3, "Keyframe");
ORVEX_SERIALIZE_TYPE_NAME(AnimationCurveQuaternion, "AnimationCurve");
ORVEX_SERIALIZE_TYPE_NAME(AnimationCurveVector3, "AnimationCurve");
ORVEX_SERIALIZE_TYPE_NAME(QuaternionCurve, "QuaternionCurve");
ORVEX_SERIALIZE_TYPE_NAME(Vector3Curve, "Vector3Curve");
ORVEX_SERIALIZE_TYPE_NAME(FloatCurve, "FloatCurve");
ORVEX_SERIALIZE_TYPE_NAME(PPtrKeyframe, "PPtrKeyframe");
ORVEX_SERIALIZE_TYPE_NAME(PPtrCurve, "PPtrCurve");
ORVEX_SERIALIZE_TYPE_NAME(CompressedAnimationCurve, "CompressedAnimationCurve");
