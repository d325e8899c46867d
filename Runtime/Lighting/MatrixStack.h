#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4f.h"

// A fixed-depth stack of matrices: sixteen slots and a depth; slot depth - 1
// is the top. After Reset the depth is 1 with the identity in slot 0, so at
// most fifteen saves can be open. Push stores into the slot that is the top
// before the push, so a Push followed by a Pop leaves the pushed matrix on
// top. Main thread only.
class MatrixStack
{
public:
    static constexpr int kCapacity = 16;

    MatrixStack() { Reset(); }

    void Reset();
    // Logs "Matrix stack full depth reached" and changes nothing at depth 16.
    void Push(const Matrix4x4f& matrix);
    // Logs "Matrix stack empty" and changes nothing at depth 1.
    void Pop();
    const Matrix4x4f& GetMatrix() const { return m_Matrices[m_Depth - 1]; }
    int32_t GetDepth() const { return m_Depth; }

private:
    Matrix4x4f m_Matrices[kCapacity];
    int32_t m_Depth = 1;
};
