// Kernel bodies written once over a column-operations policy `Ops`:
//   V Load(const float*)       four floats of a matrix column
//   V Splat(float)             the value in every lane
//   V Mul(V, V), V Add(V, V)   lane-wise, each rounded
//   V Fma(V a, V b, V c)       a * b + c with one rounding
//   void Store3(uint8_t*, V)   the first three lanes, nothing more
// Included by each kernel build after its policy, inside an anonymous
// namespace, so every build gets its own copy. Includes nothing itself: the
// including file has everything in place before its target options.

inline float ReadFloat(const uint8_t* p)
{
    float value;
    memcpy(&value, p, sizeof(value));
    return value;
}

template <class Ops>
struct KernelBodies
{
    typedef typename Ops::V V;

    struct Columns
    {
        V c[4];
    };

    static Columns LoadColumns(const Matrix4x4f& m)
    {
        Columns columns;
        for (int k = 0; k < 4; ++k)
            columns.c[k] = Ops::Load(m.m_Data + 4 * k);
        return columns;
    }

    static V Direction(const Columns& m, const uint8_t* v)
    {
        return Ops::Fma(m.c[2], Ops::Splat(ReadFloat(v + 8)),
                        Ops::Fma(m.c[1], Ops::Splat(ReadFloat(v + 4)), Ops::Mul(m.c[0], Ops::Splat(ReadFloat(v)))));
    }

    // fma(C2, z, fma(C1, y, fma(C0, x, C3)))
    static V PointFused(const Columns& m, const uint8_t* v)
    {
        return Ops::Fma(m.c[2], Ops::Splat(ReadFloat(v + 8)),
                        Ops::Fma(m.c[1], Ops::Splat(ReadFloat(v + 4)), Ops::Fma(m.c[0], Ops::Splat(ReadFloat(v)), m.c[3])));
    }

    // ((fma(C0, x, C3)) + C1 * y) + C2 * z
    static V PointBatched(const Columns& m, const uint8_t* v)
    {
        V p = Ops::Fma(m.c[0], Ops::Splat(ReadFloat(v)), m.c[3]);
        p = Ops::Add(p, Ops::Mul(m.c[1], Ops::Splat(ReadFloat(v + 4))));
        return Ops::Add(p, Ops::Mul(m.c[2], Ops::Splat(ReadFloat(v + 8))));
    }

    // (fma(C2, z, fma(C1, y, C0 * x))) + C3
    static V PointSkinned(const Columns& m, const uint8_t* v) { return Ops::Add(Direction(m, v), m.c[3]); }

    static Columns Multiply(const Columns& a, const float* b)
    {
        Columns result;
        for (int j = 0; j < 4; ++j)
        {
            const float* column = b + 4 * j;
            result.c[j] = Ops::Fma(a.c[3], Ops::Splat(column[3]),
                                   Ops::Fma(a.c[2], Ops::Splat(column[2]),
                                            Ops::Fma(a.c[1], Ops::Splat(column[1]), Ops::Mul(a.c[0], Ops::Splat(column[0])))));
        }
        return result;
    }

    static void StoreColumns(const Columns& columns, Matrix4x4f* out)
    {
        for (int k = 0; k < 4; ++k)
            Ops::Store4(out->m_Data + 4 * k, columns.c[k]);
    }

    static void MultiplyMatrices(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
    {
        StoreColumns(Multiply(LoadColumns(*a), b->m_Data), out);
    }

    static void MultiplyMatrixArray(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
    {
        for (int i = 0; i < count; ++i)
            StoreColumns(Multiply(LoadColumns(a[i]), b[i].m_Data), out + i);
    }

    static void MultiplyMatrixArrayWithBase(const Matrix4x4f* m, const Matrix4x4f* a, const Matrix4x4f* b,
                                            Matrix4x4f* out, int count)
    {
        Columns base = LoadColumns(*m);
        for (int i = 0; i < count; ++i)
        {
            Columns t = Multiply(base, a[i].m_Data);
            StoreColumns(Multiply(t, b[i].m_Data), out + i);
        }
    }

    template <int kFamily, int kExtraBytes>
    static void TransformVertices(const uint8_t* position, const uint8_t* end, const uint8_t* extra,
                                  const Matrix4x4f& matrix, uint8_t* dst, int stride, const uint8_t* tangent)
    {
        const Columns m = LoadColumns(matrix);
        const ptrdiff_t count = (end - position) / stride;
        for (ptrdiff_t i = 0; i < count; ++i)
        {
            const uint8_t* vertex = position + i * stride;
            if (kFamily == TransformVerticesP)
                Ops::Store3(dst, PointBatched(m, vertex));
            else
                Ops::Store3(dst, PointFused(m, vertex));
            dst += 12;
            if (kFamily != TransformVerticesP)
            {
                Ops::Store3(dst, Direction(m, vertex + 12));
                dst += 12;
            }
            if (kExtraBytes > 0)
            {
                memcpy(dst, extra + i * stride, kExtraBytes);
                dst += kExtraBytes;
            }
            if (kFamily == TransformVerticesPNT)
            {
                const uint8_t* t = tangent + i * stride;
                Ops::Store3(dst, Direction(m, t));
                memcpy(dst + 12, t + 12, 4);
                dst += 16;
            }
        }
    }

    // kKind: 0 position, colour, uv; 1 adds the normal; 2 adds normal and tangent.
    template <int kKind>
    static void TransformSprite(const uint8_t* src, const uint8_t* end, const Matrix4x4f& matrix, uint8_t* dst,
                                uint32_t color)
    {
        const Columns m = LoadColumns(matrix);
        const float normal[3] = {-matrix.m_Data[8], -matrix.m_Data[9], -matrix.m_Data[10]};
        const float tangent[4] = {matrix.m_Data[0], matrix.m_Data[1], matrix.m_Data[2], -1.0f};
        const ptrdiff_t count = (end - src) / 20;
        for (ptrdiff_t i = 0; i < count; ++i)
        {
            const uint8_t* vertex = src + i * 20;
            Ops::Store3(dst, PointBatched(m, vertex));
            dst += 12;
            if (kKind >= 1)
            {
                memcpy(dst, normal, 12);
                dst += 12;
            }
            memcpy(dst, &color, 4);
            memcpy(dst + 4, vertex + 12, 8);
            dst += 12;
            if (kKind == 2)
            {
                memcpy(dst, tangent, 16);
                dst += 16;
            }
        }
    }

    // kLayout: 0 P (12 bytes), 1 PN (24), 2 PNT (40).
    template <int kLayout>
    static void SkinOne(const Columns& m, const uint8_t* src, uint8_t* dst)
    {
        Ops::Store3(dst, PointSkinned(m, src));
        if (kLayout >= 1)
            Ops::Store3(dst + 12, Direction(m, src + 12));
        if (kLayout == 2)
        {
            Ops::Store3(dst + 24, Direction(m, src + 24));
            memcpy(dst + 36, src + 36, 4);
        }
    }

    static constexpr int VertexSize(int layout) { return layout == 0 ? 12 : (layout == 1 ? 24 : 40); }

    template <int kLayout>
    static void Skin1Bone(const Matrix4x4f* bones, const uint8_t* src, const uint8_t* end, const int32_t* boneIndices,
                          uint8_t* dst)
    {
        const int size = VertexSize(kLayout);
        const ptrdiff_t count = (end - src) / size;
        for (ptrdiff_t i = 0; i < count; ++i)
            SkinOne<kLayout>(LoadColumns(bones[boneIndices[i]]), src + i * size, dst + i * size);
    }

    template <int kLayout>
    static void Skin2Bones(const Matrix4x4f* bones, const uint8_t* src, const uint8_t* end,
                           const BoneInfluence2* influences, uint8_t* dst)
    {
        const int size = VertexSize(kLayout);
        const ptrdiff_t count = (end - src) / size;
        for (ptrdiff_t i = 0; i < count; ++i)
        {
            const BoneInfluence2& influence = influences[i];
            const float* b0 = bones[influence.boneIndex[0]].m_Data;
            const float* b1 = bones[influence.boneIndex[1]].m_Data;
            const V w0 = Ops::Splat(influence.weight[0]);
            const V w1 = Ops::Splat(influence.weight[1]);
            Columns m;
            for (int k = 0; k < 4; ++k)
                m.c[k] = Ops::Fma(Ops::Load(b1 + 4 * k), w1, Ops::Mul(Ops::Load(b0 + 4 * k), w0));
            SkinOne<kLayout>(m, src + i * size, dst + i * size);
        }
    }

    template <int kLayout>
    static void Skin4Bones(const Matrix4x4f* bones, const uint8_t* src, const uint8_t* end,
                           const BoneInfluence* influences, uint8_t* dst)
    {
        const int size = VertexSize(kLayout);
        const ptrdiff_t count = (end - src) / size;
        for (ptrdiff_t i = 0; i < count; ++i)
        {
            const BoneInfluence& influence = influences[i];
            const float* b[4];
            V w[4];
            for (int j = 0; j < 4; ++j)
            {
                b[j] = bones[influence.boneIndex[j]].m_Data;
                w[j] = Ops::Splat(influence.weight[j]);
            }
            Columns m;
            for (int k = 0; k < 4; ++k)
                m.c[k] = Ops::Fma(Ops::Load(b[3] + 4 * k), w[3],
                                  Ops::Fma(Ops::Load(b[2] + 4 * k), w[2],
                                           Ops::Fma(Ops::Load(b[1] + 4 * k), w[1], Ops::Mul(Ops::Load(b[0] + 4 * k), w[0]))));
            SkinOne<kLayout>(m, src + i * size, dst + i * size);
        }
    }

    template <int kFamily>
    static void FillFamily(SimdKernelSet& set)
    {
        set.transformVertices[kFamily * 6 + 0] = &TransformVertices<kFamily, 0>;
        set.transformVertices[kFamily * 6 + 1] = &TransformVertices<kFamily, 4>;
        set.transformVertices[kFamily * 6 + 2] = &TransformVertices<kFamily, 8>;
        set.transformVertices[kFamily * 6 + 3] = &TransformVertices<kFamily, 12>;
        set.transformVertices[kFamily * 6 + 4] = &TransformVertices<kFamily, 16>;
        set.transformVertices[kFamily * 6 + 5] = &TransformVertices<kFamily, 20>;
    }

    static SimdKernelSet MakeSet()
    {
        SimdKernelSet set;
        set.multiplyMatrices = &MultiplyMatrices;
        set.multiplyMatrixArray = &MultiplyMatrixArray;
        set.multiplyMatrixArrayWithBase = &MultiplyMatrixArrayWithBase;
        FillFamily<TransformVerticesP>(set);
        FillFamily<TransformVerticesPN>(set);
        FillFamily<TransformVerticesPNT>(set);
        set.transformSprite[0] = &TransformSprite<0>;
        set.transformSprite[1] = &TransformSprite<1>;
        set.transformSprite[2] = &TransformSprite<2>;
        set.skin1Bone[0] = &Skin1Bone<0>;
        set.skin1Bone[1] = &Skin1Bone<1>;
        set.skin1Bone[2] = &Skin1Bone<2>;
        set.skin2Bones[0] = &Skin2Bones<0>;
        set.skin2Bones[1] = &Skin2Bones<1>;
        set.skin2Bones[2] = &Skin2Bones<2>;
        set.skin4Bones[0] = &Skin4Bones<0>;
        set.skin4Bones[1] = &Skin4Bones<1>;
        set.skin4Bones[2] = &Skin4Bones<2>;
        return set;
    }
};
