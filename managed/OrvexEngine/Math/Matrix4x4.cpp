/*
 * Implements a 4x4 float matrix stored column by column, so the cell at a row and column has index
 * row + column * 4, and eRC names row first. Hashing and both kinds of equality read it through
 * GetColumn and leave the comparison to Vector4. Points and vectors are multiplied as columns on
 * the right of the matrix. Inverse and TRS are forwarded to native code through binding slots,
 * which write into a result the caller provides.
 */
#include "managed/OrvexEngine/Math/Matrix4x4.h"

#include "managed/OrvexEngine/Math/MathBindingSignatures.h"
#include "managed/OrvexEngine/EngineApiString.h"

#include <cstring>

namespace OrvexEngine
{
float Matrix4x4::get_Item(int32_t index) const
{
    // The index runs down the columns: 1 is e10, 4 is e01 and 7 is e31. The check has to come
    // before the raw access, which has no bounds of its own.
    if (index < 0 || index >= 16)
        RaiseIndexOutOfRange("Matrix4x4 index out of range (0 to 15)");
    return Data()[index];
}

void Matrix4x4::set_Item(int32_t index, float value)
{
    if (index < 0 || index >= 16)
        RaiseIndexOutOfRange("Matrix4x4 index out of range (0 to 15)");
    Data()[index] = value;
}

Vector4 Matrix4x4::GetColumn(int32_t i) const
{
    // A bad column is caught by get_Item: i = 4 asks for index 16 and i = -1 for -4.
    return Vector4(get_Item(i * 4), get_Item(i * 4 + 1), get_Item(i * 4 + 2), get_Item(i * 4 + 3));
}

void Matrix4x4::SetRow(int32_t row, Vector4 v)
{
    // Cells of one row lie 4 apart: row 1 writes indices 1, 5, 9 and 13. The row must be 0 to 3.
    set_Item(row, v.x);
    set_Item(row + 4, v.y);
    set_Item(row + 8, v.z);
    set_Item(row + 12, v.w);
}

int32_t Matrix4x4::GetHashCode() const
{
    // The columns are shifted differently before the XOR, so swapping two columns usually changes
    // the hash.
    return GetColumn(0).GetHashCode() ^ HashShiftLeft(GetColumn(1).GetHashCode(), 2) ^
           HashShiftRight(GetColumn(2).GetHashCode(), 2) ^ HashShiftRight(GetColumn(3).GetHashCode(), 1);
}

bool Matrix4x4::Equals(Ref<zembla::Object> other) const
{
    // A null result means there is no matrix to read, so it is tested before the loop.
    const Matrix4x4* m = UnboxExactly<Matrix4x4>(other);
    if (m == nullptr)
        return false;
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector4 column = m->GetColumn(i);
        // Vector4::Equals takes an object, so the other matrix's column is boxed for each
        // comparison.
        Ref<zembla::Object> boxed =
            Ref<zembla::Object>::FromObjectUnchecked(zembla::BoxResult<Vector4>(column));
        if (!GetColumn(i).Equals(boxed))
            return false;
    }
    return true;
}

void Matrix4x4::INTERNAL_CALL_Inverse(Matrix4x4& m, Matrix4x4& result)
{
    // The slot's type comes from MathBindingSignatures.h, while the string has to spell out the
    // managed signature; here that is two by-reference matrices.
    static constinit zembla::BindingSlot<Matrix4x4_INTERNAL_CALL_Inverse::Function> s_Binding{
        "OrvexEngine.Matrix4x4::INTERNAL_CALL_Inverse(OrvexEngine.Matrix4x4&,OrvexEngine.Matrix4x4&)"};
    s_Binding(&m, &result);
}

void Matrix4x4::INTERNAL_CALL_TRS(Vector3& pos, Quaternion& q, Vector3& s, Matrix4x4& result)
{
    static constinit zembla::BindingSlot<Matrix4x4_INTERNAL_CALL_TRS::Function> s_Binding{
        "OrvexEngine.Matrix4x4::INTERNAL_CALL_TRS(OrvexEngine.Vector3&,OrvexEngine.Quaternion&,OrvexEngine.Vector3&,OrvexEngine.Matrix4x4&)"};
    s_Binding(&pos, &q, &s, &result);
}

Matrix4x4 Matrix4x4::Inverse(Matrix4x4 m)
{
    Matrix4x4 result;
    // Cleared first because the declaration leaves the cells unset and native code receives the
    // address.
    std::memset(&result, 0, sizeof(result));
    // m is this function's own copy, so native code gets a pointer to that and not to the caller's
    // matrix.
    INTERNAL_CALL_Inverse(m, result);
    return result;
}

Matrix4x4 Matrix4x4::TRS(Vector3 pos, Quaternion q, Vector3 s)
{
    Matrix4x4 result;
    std::memset(&result, 0, sizeof(result));
    INTERNAL_CALL_TRS(pos, q, s, result);
    return result;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 v) const
{
    Vector3 result;
    // The brackets fix the order of the additions; regrouping them can change the last bits of a
    // float result.
    result.x = ((e00 * v.x + e01 * v.y) + e02 * v.z) + e03;
    result.y = ((e10 * v.x + e11 * v.y) + e12 * v.z) + e13;
    result.z = ((e20 * v.x + e21 * v.y) + e22 * v.z) + e23;
    // The bottom row gives the homogeneous w. Dividing by it is what makes projection matrices
    // work: w = 2 halves all three coordinates.
    const float w = ((e30 * v.x + e31 * v.y) + e32 * v.z) + e33;
    const float k = 1.0f / w;
    result.x *= k;
    result.y *= k;
    result.z *= k;
    return result;
}

// Leaves out the bottom row and the division, so it matches MultiplyPoint only when that row is
// (0, 0, 0, 1), as it is for plain move, turn and scale matrices.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 v) const
{
    Vector3 result;
    result.x = ((e00 * v.x + e01 * v.y) + e02 * v.z) + e03;
    result.y = ((e10 * v.x + e11 * v.y) + e12 * v.z) + e13;
    result.z = ((e20 * v.x + e21 * v.y) + e22 * v.z) + e23;
    return result;
}

// The fourth column is left out, so translation has no effect; meant for directions, not
// positions.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const
{
    Vector3 result;
    result.x = (e00 * v.x + e01 * v.y) + e02 * v.z;
    result.y = (e10 * v.x + e11 * v.y) + e12 * v.z;
    result.z = (e20 * v.x + e21 * v.y) + e22 * v.z;
    return result;
}

Matrix4x4 Matrix4x4::get_identity()
{
    Matrix4x4 m;
    std::memset(&m, 0, sizeof(m));
    m.e00 = 1.0f;
    m.e11 = 1.0f;
    m.e22 = 1.0f;
    m.e33 = 1.0f;
    return m;
}

Ref<String> Matrix4x4::ToString() const
{
    // Printed row by row, the other way round from storage, with tabs between cells and a newline
    // after each row, the last included.
    return EngineApiString::Format(
        "{0}\t{1}\t{2}\t{3}\n{4}\t{5}\t{6}\t{7}\n{8}\t{9}\t{10}\t{11}\n{12}\t{13}\t{14}\t{15}\n",
        BoxArguments(e00, e01, e02, e03, e10, e11, e12, e13, e20, e21, e22, e23, e30, e31, e32, e33));
}

Matrix4x4 Matrix4x4::op_Multiply(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    // Needs no clearing, since the loops write all 16 cells. Being separate from the inputs, it
    // also lets lhs and rhs be the same matrix.
    Matrix4x4 result;
    const float* l = lhs.Data();
    const float* r = rhs.Data();
    float* out = result.Data();
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            // Row of lhs times column of rhs. For row 1, column 2, out[9] is l[1]*r[8] + l[5]*r[9]
            // + l[9]*r[10] + l[13]*r[11].
            out[row + column * 4] =
                ((l[row] * r[column * 4] + l[row + 4] * r[1 + column * 4]) + l[row + 8] * r[2 + column * 4]) +
                l[row + 12] * r[3 + column * 4];
        }
    }
    return result;
}

bool Matrix4x4::op_Equality(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    for (int32_t i = 0; i < 4; ++i)
    {
        // Uses Vector4's == rule, while Equals above uses its Equals, so the two need not agree.
        if (!Vector4::op_Equality(lhs.GetColumn(i), rhs.GetColumn(i)))
            return false;
    }
    return true;
}

void ZemblaDescribe(zembla::ClassBuilder<Matrix4x4>& c)
{
    c.Name("OrvexEngine", "Matrix4x4")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    // Fields are listed in storage order, down each column, not in reading order.
    ZEMBLA_FIELD(c, Matrix4x4, e00, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Matrix4x4, e10, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Matrix4x4, e20, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Matrix4x4, e30, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Matrix4x4, e01, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Matrix4x4, e11, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Matrix4x4, e21, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Matrix4x4, e31, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Matrix4x4, e02, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Matrix4x4, e12, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Matrix4x4, e22, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Matrix4x4, e32, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Matrix4x4, e03, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Matrix4x4, e13, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Matrix4x4, e23, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Matrix4x4, e33, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(Matrix4x4);
} // namespace OrvexEngine
