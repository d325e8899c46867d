#pragma once

// Matrix4x4: the scripting API's 4x4 float matrix, stored column by column
// (element of row r and column c at r + 4c, named e<r><c>), twin of the
// core's Matrix4x4f. Element access, products and the point transforms run
// here; inversion and TRS composition are bindings into the core.

#include "managed/OrvexEngine/Math/Quaternion.h"

namespace OrvexEngine
{
struct Matrix4x4
{
    ZEMBLA_VALUE_TYPE(Matrix4x4)

    float e00, e10, e20, e30;
    float e01, e11, e21, e31;
    float e02, e12, e22, e32;
    float e03, e13, e23, e33;

    float get_Item(int32_t row, int32_t column) const { return get_Item(row + column * 4); }
    void set_Item(int32_t row, int32_t column, float value) { set_Item(row + column * 4, value); }
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    Vector4 GetColumn(int32_t i) const;
    void SetRow(int32_t row, Vector4 v);
    int32_t GetHashCode() const;
    bool Equals(Ref<zembla::Object> other) const;
    static Matrix4x4 Inverse(Matrix4x4 m);
    Matrix4x4 get_inverse() const { return Inverse(*this); }
    Vector3 MultiplyPoint(Vector3 v) const;
    Vector3 MultiplyPoint3x4(Vector3 v) const;
    Vector3 MultiplyVector(Vector3 v) const;
    static Matrix4x4 get_identity();
    void SetTRS(Vector3 pos, Quaternion q, Vector3 s) { *this = TRS(pos, q, s); }
    static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s);
    Ref<String> ToString() const;
    static Matrix4x4 op_Multiply(const Matrix4x4& lhs, const Matrix4x4& rhs);
    static bool op_Equality(const Matrix4x4& lhs, const Matrix4x4& rhs);
    static bool op_Inequality(const Matrix4x4& lhs, const Matrix4x4& rhs) { return !op_Equality(lhs, rhs); }

    // Binding wrappers.
    static void INTERNAL_CALL_Inverse(Matrix4x4& m, Matrix4x4& result);
    static void INTERNAL_CALL_TRS(Vector3& pos, Quaternion& q, Vector3& s, Matrix4x4& result);

    const float* Data() const { return &e00; }
    float* Data() { return &e00; }
};

inline Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    return Matrix4x4::op_Multiply(lhs, rhs);
}
inline bool operator==(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    return Matrix4x4::op_Equality(lhs, rhs);
}

static_assert(kIsBindingValue<Matrix4x4> && sizeof(Matrix4x4) == 64);
static_assert(offsetof(Matrix4x4, e10) == 4 && offsetof(Matrix4x4, e01) == 16 &&
                  offsetof(Matrix4x4, e03) == 48 && offsetof(Matrix4x4, e33) == 60,
              "column by column: e10 is the second stored float");
} // namespace OrvexEngine
