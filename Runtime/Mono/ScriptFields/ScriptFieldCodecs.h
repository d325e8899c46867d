#pragma once

// How each kind of script field value moves between its managed storage (a
// field or an array element, the "slot") and the native value that the
// transfer kinds read and write. One codec per row of the field type table.
//
// A codec gives:
//   Native                  the native value transferred
//   Load(slot, value, ...)  managed -> native (a null slot is never passed)
//   Store(slot, value, ...) native -> managed
//   TypeName(field)         the node type in type trees and converting reads
//   kAlignAfter             stream kinds align after a single field or an array of them
//   kTreeAlignAfter         the type tree marks the field's node as aligned
//   kExtraMeta              meta flags added to the field's node
//   kAnyType                converting reads accept any stored type name and read it field by field
//   kConvertFromDefault     converting reads start from a default value rather than the current one

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/AnimationCurve.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Gradient.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Mono/ScriptFields/SerializationCommand.h"
#include "Runtime/Serialize/Transfer/SerializeTypeName.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

// ---- native forms of the managed structs that have no engine type ---------

// The managed Rect: x, y, width, height.
struct ScriptRectValue
{
    float x, y, width, height;
};
static_assert(sizeof(ScriptRectValue) == 16, "the managed Rect is four floats");

// The managed Color32: bytes r, g, b, a, moved as one word.
struct ScriptColor32Value
{
    uint32_t rgba;
};

// The managed LayerMask: the 32-bit mask.
struct ScriptLayerMaskValue
{
    uint32_t bits;
};

ORVEX_SERIALIZE_TYPE_NAME(ScriptRectValue, "Rectf");
ORVEX_SERIALIZE_TYPE_NAME(ScriptColor32Value, "ColorRGBA");
ORVEX_SERIALIZE_TYPE_NAME(ScriptLayerMaskValue, "BitField");
ORVEX_SERIALIZE_TYPE_NAME(RectOffset, "RectOffset");
ORVEX_SERIALIZE_TYPE_NAME(GUIStyleState, "GUIStyleState");
ORVEX_SERIALIZE_TYPE_NAME(GUIStyle, "GUIStyle");

template <> struct SerializeTraits<ScriptRectValue>
{
    template <class TransferFunction> static void Transfer(ScriptRectValue& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.width, "width");
        transfer.Transfer(data.height, "height");
    }
};

template <> struct SerializeTraits<ScriptColor32Value>
{
    template <class TransferFunction>
    static void Transfer(ScriptColor32Value& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        if constexpr (std::is_same_v<TransferFunction, SwappedStreamRead>)
        {
            // The four colour bytes keep their stored order in either byte order.
            uint8_t bytes[4];
            for (uint8_t& byte : bytes)
                transfer.GetCachedReader().ReadByte(byte);
            std::memcpy(&data.rgba, bytes, sizeof(bytes));
        }
        else
            transfer.Transfer(data.rgba, "rgba", kHiddenFieldFlag);
    }
};

template <> struct SerializeTraits<ScriptLayerMaskValue>
{
    template <class TransferFunction>
    static void Transfer(ScriptLayerMaskValue& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.bits, "m_Bits", kBitMaskFieldFlag | kHiddenFieldFlag);
    }
};

template <> struct SerializedSizeLowerBound<ScriptRectValue>
{
    static constexpr uint64_t value = 16;
};

// ---- codecs -----------------------------------------------------------------

struct ScriptCodecArguments
{
    const ScriptFieldDescriptor& field;
    uint32_t transferFlags;
};

template <class T> inline T LoadScriptSlot(const void* slot)
{
    T value;
    std::memcpy(&value, slot, sizeof(T));
    return value;
}
template <class T> inline void StoreScriptSlot(void* slot, const T& value)
{
    std::memcpy(slot, &value, sizeof(T));
}

// Values stored inline, byte for byte.
template <class NativeType, bool kAlign = false, bool kAny = false, uint32_t kExtra = 0> struct ScriptPodCodec
{
    using Native = NativeType;
    static constexpr bool kAlignAfter = kAlign;
    static constexpr bool kTreeAlignAfter = kAlign;
    static constexpr uint32_t kExtraMeta = kExtra;
    static constexpr bool kAnyType = kAny;
    static constexpr bool kConvertFromDefault = false;
    static const char* TypeName(const ScriptFieldDescriptor&) { return GetSerializeTypeName<Native>(); }
    static void Load(const void* slot, Native& value, const ScriptCodecArguments&)
    {
        std::memcpy(&value, slot, sizeof(Native));
    }
    static void Store(void* slot, const Native& value, const ScriptCodecArguments&)
    {
        std::memcpy(slot, &value, sizeof(Native));
    }
};

// Booleans travel as one unsigned byte; any stored byte but 0 is true.
struct ScriptBoolCodec : ScriptPodCodec<uint8_t, true>
{
    static void Store(void* slot, const uint8_t& value, const ScriptCodecArguments&)
    {
        const uint8_t normalized = value != 0 ? 1 : 0;
        std::memcpy(slot, &normalized, 1);
    }
};

struct ScriptStringCodec
{
    using Native = EngineString;
    static constexpr bool kAlignAfter = true;
    // The string node aligns inside, after its character array.
    static constexpr bool kTreeAlignAfter = false;
    static constexpr uint32_t kExtraMeta = 0;
    static constexpr bool kAnyType = false;
    static constexpr bool kConvertFromDefault = true;
    static const char* TypeName(const ScriptFieldDescriptor&) { return "string"; }
    static void Load(const void* slot, Native& value, const ScriptCodecArguments&)
    {
        value = ScriptingStringToCpp(LoadScriptSlot<ScriptingStringPtr>(slot));
        // Only the text before the first zero character is kept.
        const size_t zero = std::strlen(value.c_str());
        if (zero < value.size())
            value.resize(zero);
    }
    static void Store(void* slot, const Native& value, const ScriptCodecArguments&)
    {
        const size_t length =
            std::strlen(value.c_str()) < value.size() ? std::strlen(value.c_str()) : value.size();
        StoreScriptSlot(slot, ScriptingStringNewWithLength(value.data(), length));
    }
};

// Managed objects that own a native value through their first instance field.
template <class NativeType, const char* (*kTypeName)()> struct ScriptWrapperCodec
{
    using Native = NativeType;
    static constexpr bool kAlignAfter = false;
    static constexpr bool kTreeAlignAfter = false;
    static constexpr uint32_t kExtraMeta = 0;
    static constexpr bool kAnyType = true;
    static constexpr bool kConvertFromDefault = true;
    static const char* TypeName(const ScriptFieldDescriptor&) { return kTypeName(); }

    static Native* NativeOf(ScriptingObjectPtr object)
    {
        return object != nullptr
                   ? LoadScriptSlot<Native*>(reinterpret_cast<char*>(object) + kScriptingObjectHeaderSize)
                   : nullptr;
    }
    static void Load(const void* slot, Native& value, const ScriptCodecArguments& arguments)
    {
        ScriptingObjectPtr object = LoadScriptSlot<ScriptingObjectPtr>(slot);
        // A null field is transferred as the value of a newly constructed one.
        if (object == nullptr)
            object = ScriptingObjectNewConstructed(arguments.field.klass);
        if (Native* native = NativeOf(object))
            value = *native;
    }
    static void Store(void* slot, const Native& value, const ScriptCodecArguments& arguments)
    {
        ScriptingObjectPtr object = LoadScriptSlot<ScriptingObjectPtr>(slot);
        if (object == nullptr)
        {
            object = ScriptingObjectNewConstructed(arguments.field.klass);
            StoreScriptSlot(slot, object);
        }
        if (Native* native = NativeOf(object))
            *native = value;
    }
};

inline const char* AnimationCurveTypeName()
{
    return "AnimationCurve";
}
inline const char* GradientTypeName()
{
    return "GradientNEW";
}
inline const char* RectOffsetTypeName()
{
    return "RectOffset";
}
inline const char* GUIStyleTypeName()
{
    return "GUIStyle";
}

// Invokes "InternalOnAfterDeserialize" on a managed GUIStyle the reading kinds filled.
void CallGUIStyleAfterDeserialize(ScriptingObjectPtr style);

struct ScriptGUIStyleCodec : ScriptWrapperCodec<GUIStyle, &GUIStyleTypeName>
{
    static void Store(void* slot, const Native& value, const ScriptCodecArguments& arguments)
    {
        ScriptWrapperCodec::Store(slot, value, arguments);
        CallGUIStyleAfterDeserialize(LoadScriptSlot<ScriptingObjectPtr>(slot));
    }
};

// References to engine objects: the instance ID the managed object holds.
struct ScriptPPtrCodec
{
    using Native = PPtr<Object>;
    static constexpr bool kAlignAfter = false;
    static constexpr bool kTreeAlignAfter = false;
    static constexpr uint32_t kExtraMeta = 0;
    static constexpr bool kAnyType = true;
    static constexpr bool kConvertFromDefault = true;
    static const char* TypeName(const ScriptFieldDescriptor& field) { return field.referenceTypeName; }
    static void Load(const void* slot, Native& value, const ScriptCodecArguments&)
    {
        value.SetInstanceID(ScriptingObjectGetInstanceID(LoadScriptSlot<ScriptingObjectPtr>(slot)));
    }
    static void Store(void* slot, const Native& value, const ScriptCodecArguments& arguments)
    {
        StoreScriptSlot(slot, ScriptingObjectForInstanceID(value.GetInstanceID(), arguments.field.klass,
                                                           arguments.transferFlags));
    }
};

// The named read of a reference field or element: the stored field is taken
// whatever its type name. typeName is the field's "PPtr<$" + class + ">",
// null for elements, which read as "PPtr<$>". False when it is not stored.
inline bool TransferScriptPPtrSafeRead(ConvertingRead& transfer, const char* name, PPtr<Object>& reference,
                                       const char* typeName)
{
    return transfer.TransferAnyType(reference, name, typeName != nullptr ? typeName : "PPtr<$>");
}

template <ScriptFieldCodec kCodec> struct ScriptCodecOf;
#define ORVEX_SCRIPT_CODEC(codec, ...)                                                                       \
    template <> struct ScriptCodecOf<codec>                                                                  \
    {                                                                                                        \
        using Type = __VA_ARGS__;                                                                            \
    }
ORVEX_SCRIPT_CODEC(kCodecBool, ScriptBoolCodec);
ORVEX_SCRIPT_CODEC(kCodecChar, ScriptPodCodec<uint16_t, true>);
ORVEX_SCRIPT_CODEC(kCodecSInt8, ScriptPodCodec<int8_t, true>);
ORVEX_SCRIPT_CODEC(kCodecUInt8, ScriptPodCodec<uint8_t, true>);
ORVEX_SCRIPT_CODEC(kCodecSInt16, ScriptPodCodec<int16_t, true>);
ORVEX_SCRIPT_CODEC(kCodecUInt16, ScriptPodCodec<uint16_t, true>);
ORVEX_SCRIPT_CODEC(kCodecSInt32, ScriptPodCodec<int32_t>);
ORVEX_SCRIPT_CODEC(kCodecUInt32, ScriptPodCodec<uint32_t>);
ORVEX_SCRIPT_CODEC(kCodecSInt64, ScriptPodCodec<int64_t>);
ORVEX_SCRIPT_CODEC(kCodecUInt64, ScriptPodCodec<uint64_t>);
ORVEX_SCRIPT_CODEC(kCodecFloat, ScriptPodCodec<float>);
ORVEX_SCRIPT_CODEC(kCodecDouble, ScriptPodCodec<double>);
ORVEX_SCRIPT_CODEC(kCodecString, ScriptStringCodec);
ORVEX_SCRIPT_CODEC(kCodecVector3, ScriptPodCodec<Vector3f, false, true, kVectorFieldFlag>);
ORVEX_SCRIPT_CODEC(kCodecVector2, ScriptPodCodec<Vector2f, false, true, kVectorFieldFlag>);
ORVEX_SCRIPT_CODEC(kCodecVector4, ScriptPodCodec<Vector4f, false, true, kVectorFieldFlag>);
ORVEX_SCRIPT_CODEC(kCodecRect, ScriptPodCodec<ScriptRectValue, false, true>);
ORVEX_SCRIPT_CODEC(kCodecQuaternion, ScriptPodCodec<Quaternionf, false, true, kVectorFieldFlag>);
ORVEX_SCRIPT_CODEC(kCodecMatrix4x4, ScriptPodCodec<Matrix4x4f, false, true>);
ORVEX_SCRIPT_CODEC(kCodecBounds, ScriptPodCodec<AABB, false, true>);
ORVEX_SCRIPT_CODEC(kCodecColor, ScriptPodCodec<ColorRGBA, false, true>);
ORVEX_SCRIPT_CODEC(kCodecColor32, ScriptPodCodec<ScriptColor32Value, false, true>);
ORVEX_SCRIPT_CODEC(kCodecLayerMask, ScriptPodCodec<ScriptLayerMaskValue, false, true>);
ORVEX_SCRIPT_CODEC(kCodecAnimationCurve, ScriptWrapperCodec<AnimationCurve, &AnimationCurveTypeName>);
ORVEX_SCRIPT_CODEC(kCodecGradient, ScriptWrapperCodec<Gradient, &GradientTypeName>);
ORVEX_SCRIPT_CODEC(kCodecRectOffset, ScriptWrapperCodec<RectOffset, &RectOffsetTypeName>);
ORVEX_SCRIPT_CODEC(kCodecGUIStyle, ScriptGUIStyleCodec);
ORVEX_SCRIPT_CODEC(kCodecPPtr, ScriptPPtrCodec);
#undef ORVEX_SCRIPT_CODEC

static_assert(sizeof(Vector3f) == 12 && sizeof(Vector2f) == 8 && sizeof(Vector4f) == 16 &&
                  sizeof(Quaternionf) == 16,
              "managed vectors are copied byte for byte");
static_assert(sizeof(Matrix4x4f) == 64 && sizeof(AABB) == 24 && sizeof(ColorRGBA) == 16,
              "managed matrices, bounds and colours are copied byte for byte");
