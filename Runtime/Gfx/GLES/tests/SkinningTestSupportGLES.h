/*
 * Generates a repeatable skinned mesh and computes the result that GPU skinning is compared with.
 * Make fills the vertices, influences and bones from index arithmetic and sines, without random
 * numbers, so equal arguments give equal meshes. SkinOnCPU then reads those arrays and leaves them
 * unchanged. Both rely on the same byte layout of an influence record, so a change to it has to be
 * made in the two together.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// A skinned test mesh and the reference skinning on the CPU: positions,
// normals and tangents interleaved (40 bytes a vertex), bone influences as
// weights then indices (4, 16 or 32 bytes a vertex), bones as column-major
// 4 x 4 matrices.
struct SkinnedMeshGLES
{
    int vertexCount = 0;
    int bonesPerVertex = 1;
    std::vector<float> vertices;
    std::vector<uint8_t> influences;
    std::vector<float> bones;

    static constexpr int kFloatsPerVertex = 10;

    // A single bone needs just a 4-byte index, its weight being 1. Otherwise each bone takes a
    // 4-byte weight and a 4-byte index: 2 bones give 16 bytes, 4 give 32.
    int influenceStride() const { return bonesPerVertex == 1 ? 4 : bonesPerVertex * 8; }

    // Needs at least one bone when there are vertices, as indices are taken modulo boneCount, and
    // at most four bones a vertex, the size of the weights array.
    static SkinnedMeshGLES Make(int vertexCount, int bonesPerVertex, int boneCount)
    {
        SkinnedMeshGLES mesh;
        mesh.vertexCount = vertexCount;
        mesh.bonesPerVertex = bonesPerVertex;
        mesh.vertices.resize(size_t(vertexCount) * kFloatsPerVertex);
        mesh.influences.resize(size_t(vertexCount) * mesh.influenceStride());
        for (int v = 0; v < vertexCount; ++v)
        {
            float* out = &mesh.vertices[size_t(v) * kFloatsPerVertex];
            const float t = float(v) * 0.37f;
            out[0] = std::sin(t) * 2.0f;
            out[1] = std::cos(t * 0.5f);
            out[2] = float(v % 17) * 0.1f - 0.8f;
            const float n[3] = {std::cos(t), std::sin(t), 0.3f};
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            out[3] = n[0] / length;
            out[4] = n[1] / length;
            out[5] = n[2] / length;
            // Perpendicular to the normal, since the products -n[1] * n[0] and n[0] * n[1] cancel.
            // It is about 0.958 long, and skinning normalises it.
            out[6] = -n[1] / length;
            out[7] = n[0] / length;
            out[8] = 0.0f;
            out[9] = (v & 1) != 0 ? 1.0f : -1.0f;
            uint8_t* record = &mesh.influences[size_t(v) * mesh.influenceStride()];
            if (bonesPerVertex == 1)
            {
                const int32_t index = v % boneCount;
                std::memcpy(record, &index, 4);
                continue;
            }
            float weights[4] = {};
            float sum = 0.0f;
            // The last weight is zero on every third vertex, which exercises an influence that
            // adds nothing. The first weight is at least 1, so the sum is not zero. Vertex 1 with
            // two bones gets 2 and 3, which become 0.4 and 0.6.
            for (int b = 0; b < bonesPerVertex; ++b)
                sum += weights[b] = (b == bonesPerVertex - 1 && v % 3 == 0) ? 0.0f : float(1 + (v + b) % 5);
            for (int b = 0; b < bonesPerVertex; ++b)
            {
                weights[b] /= sum;
                const int32_t index = (v * 7 + b * 3) % boneCount;
                std::memcpy(record + b * 4, &weights[b], 4);
                // Indices follow the whole block of weights: with four bones, weights fill bytes 0
                // to 15 and indices 16 to 31.
                std::memcpy(record + bonesPerVertex * 4 + b * 4, &index, 4);
            }
        }
        mesh.bones.resize(size_t(boneCount) * 16);
        for (int b = 0; b < boneCount; ++b)
        {
            // A rotation about z, a uniform scale and a translation.
            const float angle = 0.2f * float(b), scale = 1.0f + 0.05f * float(b);
            // Bone 0 has no rotation and a scale of 1, so it only shifts z by 0.1.
            float* m = &mesh.bones[size_t(b) * 16];
            std::memset(m, 0, 64);
            m[0] = std::cos(angle) * scale;
            m[1] = std::sin(angle) * scale;
            m[4] = -std::sin(angle) * scale;
            m[5] = std::cos(angle) * scale;
            m[10] = scale;
            m[12] = 0.5f * float(b);
            m[13] = -0.25f * float(b);
            m[14] = 0.1f;
            m[15] = 1.0f;
        }
        return mesh;
    }

    // Positions (3), normals (3) and tangents (4) of every vertex.
    std::vector<float> SkinOnCPU() const
    {
        std::vector<float> out(vertices.size());
        for (int v = 0; v < vertexCount; ++v)
        {
            const uint8_t* record = &influences[size_t(v) * influenceStride()];
            float matrix[16] = {};
            if (bonesPerVertex == 1)
            {
                int32_t index;
                std::memcpy(&index, record, 4);
                std::memcpy(matrix, &bones[size_t(index) * 16], 64);
            }
            else
            {
                for (int b = 0; b < bonesPerVertex; ++b)
                {
                    float weight;
                    int32_t index;
                    std::memcpy(&weight, record + b * 4, 4);
                    std::memcpy(&index, record + bonesPerVertex * 4 + b * 4, 4);
                    // The first influence is applied whatever its weight. Later ones without
                    // weight are skipped.
                    if (b > 0 && weight <= 0.0f)
                        continue;
                    for (int i = 0; i < 16; ++i)
                        matrix[i] += bones[size_t(index) * 16 + i] * weight;
                }
            }
            const float* in = &vertices[size_t(v) * kFloatsPerVertex];
            float* result = &out[size_t(v) * kFloatsPerVertex];
            // Column-major storage puts row r at r, r + 4 and r + 8, with the translation at r +
            // 12.
            for (int r = 0; r < 3; ++r)
                result[r] =
                    matrix[r] * in[0] + matrix[r + 4] * in[1] + matrix[r + 8] * in[2] + matrix[r + 12];
            // Pass 0 handles the normal at float 3, pass 1 the tangent at float 6. Directions
            // leave out the translation, and dividing by the length removes the scale.
            for (int vector = 0; vector < 2; ++vector)
            {
                const float* direction = in + 3 + vector * 3;
                float transformed[3];
                for (int r = 0; r < 3; ++r)
                    transformed[r] = matrix[r] * direction[0] + matrix[r + 4] * direction[1] +
                                     matrix[r + 8] * direction[2];
                const float length =
                    std::sqrt(transformed[0] * transformed[0] + transformed[1] * transformed[1] +
                              transformed[2] * transformed[2]);
                for (int r = 0; r < 3; ++r)
                    result[3 + vector * 3 + r] = transformed[r] / length;
            }
            // The tangent's fourth value is a sign, 1 or -1, and passes through unskinned.
            result[9] = in[9];
        }
        return out;
    }
};
