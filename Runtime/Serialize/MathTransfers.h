/*
 * Hands the fields of small value types, by reference and with their stream names, to a transfer
 * object supplied by the caller. One body serves reading and writing alike, so the order of the
 * calls is the layout of a stream processed in sequence, and a changed name or order changes the
 * format. Where a read has to convert an older form or refresh derived state, the body branches at
 * compile time on what the transfer type offers. The type-name macros further down set the name a
 * type carries in the stream, which can differ from its C++ name.
 */
#pragma once

#include <cstdint>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Hashing/Hash128.h"
#include "Runtime/Foundation/Math/AnimationCurve.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Gradient.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/SphericalHarmonicsL2.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/SerializeTypeName.h"

// Transfers of the maths value types and the small shared records that live
// below the serialization layer and so cannot carry Transfer members.

template <> struct SerializeTraits<Vector2f>
{
    template <class TransferFunction> static void Transfer(Vector2f& data, TransferFunction& transfer)
    {
        // The field itself is passed, so a read stores into data directly and a write takes the
        // value from the same place.
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};

template <> struct SerializeTraits<Vector3f>
{
    template <class TransferFunction> static void Transfer(Vector3f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
    }
};

template <> struct SerializeTraits<Vector4f>
{
    template <class TransferFunction> static void Transfer(Vector4f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template <> struct SerializeTraits<Quaternionf>
{
    // The four components go through as they are; a read does not normalise them.
    template <class TransferFunction> static void Transfer(Quaternionf& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

// "e00", "e01", ... "e33" row by row over the column-major storage.
template <> struct SerializeTraits<Matrix4x4f>
{
    template <class TransferFunction> static void Transfer(Matrix4x4f& data, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        // Names run by row while storage runs by column, so the two indices are transposed: row 1,
        // column 2 is kNames[6], "e12", and lives in m_Data[9]. Using one index for both would
        // store the transposed matrix.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(data.m_Data[column * 4 + row], kNames[row * 4 + column]);
    }
};

template <> struct SerializeTraits<ColorRGBA>
{
    // Unlike the byte colour below, the components are not clamped here, so values above 1 pass
    // through.
    template <class TransferFunction> static void Transfer(ColorRGBA& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.r, "r");
        transfer.Transfer(data.g, "g");
        transfer.Transfer(data.b, "b");
        transfer.Transfer(data.a, "a");
    }
};

// One 32-bit word "rgba", r in the low byte, in a node of version 2. The
// converting read also takes the version-1 node of the same type name, four
// floats "r", "g", "b", "a", each clamped to [0, 1] and rounded to a byte.
template <> struct SerializeTraits<ColorRGBA32>
{
    template <class TransferFunction> static void Transfer(ColorRGBA32& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        // Only a transfer type that has the version query compiles this branch. For the others the
        // query doesn't exist, and they go straight to the packed word.
        if constexpr (requires { transfer.IsVersionSmallerOrEqual(1); })
        {
            if (transfer.IsVersionSmallerOrEqual(1))
            {
                // Starts from the current colour, so the four floats hold defined values before
                // the transfer touches them.
                ColorRGBA color = data.ToColorRGBA();
                transfer.Transfer(color.r, "r");
                transfer.Transfer(color.g, "g");
                transfer.Transfer(color.b, "b");
                transfer.Transfer(color.a, "a");
                data = ColorRGBA32(color);
                // The old node has no packed word, so the transfer below must not run for it.
                return;
            }
        }
        // The word travels in a local because the colour exposes it through a getter and a setter;
        // the set after the transfer is what makes a read take effect.
        uint32_t rgba = data.GetUInt32();
        transfer.Transfer(rgba, "rgba");
        data.SetUInt32(rgba);
    }
};

template <> struct SerializeTraits<AABB>
{
    // The stream form is centre and extent, not two corners. Both are vectors and go through the
    // Vector3f traits above.
    template <class TransferFunction> static void Transfer(AABB& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Center, "m_Center");
        transfer.Transfer(data.m_Extent, "m_Extent");
    }
};

// Sixteen single bytes in memory order; bytes need no swapping.
template <> struct SerializeTraits<Hash128>
{
    template <class TransferFunction> static void Transfer(Hash128& data, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]",
                                               "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                               "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        // The names count bytes in memory, so "bytes[8]" is the first byte of the second u64
        // element, whatever the machine's byte order.
        uint8_t* bytes = reinterpret_cast<uint8_t*>(data.u64);
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kNames[i]);
    }
};

template <> struct SerializeTraits<Keyframe>
{
    template <class TransferFunction> static void Transfer(Keyframe& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.time, "time");
        transfer.Transfer(data.value, "value");
        transfer.Transfer(data.inSlope, "inSlope");
        transfer.Transfer(data.outSlope, "outSlope");
    }
};

template <> struct SerializedSizeLowerBound<Keyframe>
{
    // Four fields of four bytes: 4 * 4 = 16. As a lower bound it must not exceed what a key really
    // takes, so dropping a field from the transfer above means lowering it. The specialisation has
    // to be declared before the first use that would instantiate it.
    static constexpr uint64_t value = 16;
};

// Keys, then the wrap modes and the rotation order; a read drops the
// evaluation caches of the old keys.
template <> struct SerializeTraits<AnimationCurve>
{
    template <class TransferFunction> static void Transfer(AnimationCurve& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Curve, "m_Curve");
        transfer.Transfer(data.m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(data.m_PostInfinity, "m_PostInfinity");
        transfer.Transfer(data.m_RotationOrder, "m_RotationOrder");
        // Comes after the last field, so a cache can't outlive the keys and wrap modes it was
        // built from. A writing transfer changes nothing and keeps its caches.
        if constexpr (TransferFunction::kIsReading)
            data.InvalidateCache();
    }
};

// 8 key words, 8 colour times, 8 alpha times, the two key counts, then
// alignment: 68 bytes. Every read repairs key counts below two.
template <> struct SerializeTraits<Gradient>
{
    template <class TransferFunction> static void Transfer(Gradient& data, TransferFunction& transfer)
    {
        static const char* const kKeyNames[8] = {"key0", "key1", "key2", "key3",
                                                 "key4", "key5", "key6", "key7"};
        static const char* const kColorTimeNames[8] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                       "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimeNames[8] = {"atime0", "atime1", "atime2", "atime3",
                                                       "atime4", "atime5", "atime6", "atime7"};
        // All eight slots go through whatever the key counts say, which keeps the record at a
        // fixed size. The stream groups by kind, key0 to key7 before ctime0, so the three loops
        // can't be merged.
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(data.m_Keys[i], kKeyNames[i]);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(data.m_ColorTimes[i], kColorTimeNames[i]);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(data.m_AlphaTimes[i], kAlphaTimeNames[i]);
        transfer.Transfer(data.m_NumColorKeys, "m_NumColorKeys");
        transfer.Transfer(data.m_NumAlphaKeys, "m_NumAlphaKeys");
        // Keys take 32 bytes, the two sets of times 16 each and the counts 2, together 66;
        // alignment to four adds 2 and gives 68.
        transfer.Align();
        // Needs both counts to be read already, so it stays last.
        if constexpr (TransferFunction::kIsReading)
            data.RepairKeyCounts();
    }
};

ORVEX_SERIALIZE_TYPE_NAME(Vector2f, "Vector2f");
ORVEX_SERIALIZE_TYPE_NAME(Vector3f, "Vector3f");
ORVEX_SERIALIZE_TYPE_NAME(Vector4f, "Vector4f");
ORVEX_SERIALIZE_TYPE_NAME(Quaternionf, "Quaternionf");
ORVEX_SERIALIZE_TYPE_NAME(Matrix4x4f, "Matrix4x4f");
ORVEX_SERIALIZE_TYPE_NAME(ColorRGBA, "ColorRGBA");
// Shares its stream name with the float colour above; the node version tells the two forms apart.
// This is why the converting read for ColorRGBA32 can meet a node with four floats.
ORVEX_SERIALIZE_TYPE_NAME(ColorRGBA32, "ColorRGBA");
ORVEX_SERIALIZE_TYPE_NAME(AABB, "AABB");
ORVEX_SERIALIZE_TYPE_NAME(Hash128, "Hash128");
ORVEX_SERIALIZE_TYPE_NAME(Keyframe, "Keyframe");
ORVEX_SERIALIZE_TYPE_NAME(AnimationCurve, "AnimationCurve");
// The stream name deliberately differs from the class name. It is part of the format, so renaming
// the class must leave this string alone.
ORVEX_SERIALIZE_TYPE_NAME(Gradient, "GradientNEW");

// The 27 coefficients as floats "sh[ 0]" to "sh[26]".
ORVEX_SERIALIZE_TYPE_NAME(SphericalHarmonicsL2, "SphericalHarmonicsL2");

template <> struct SerializeTraits<SphericalHarmonicsL2>
{
    template <class TransferFunction>
    static void Transfer(SphericalHarmonicsL2& data, TransferFunction& transfer)
    {
        // The blank in "sh[ 0]" belongs to the field name, and "sh[0]" would be a different field.
        // The table is sized by kFloatCount: a larger count would leave null names at its end, a
        // smaller one would not compile.
        static const char* const kNames[SphericalHarmonicsL2::kFloatCount] = {
            "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
            "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
            "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            transfer.Transfer(data.sh[i], kNames[i]);
    }
};
