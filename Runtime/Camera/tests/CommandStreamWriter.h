/*
 * Builds a command stream in one growing byte vector. Each command method starts with Begin, which
 * writes the kind, and then appends its operands in a fixed order through small typed helpers that
 * all end in Raw. Order and width of these calls are the format, so a change here must match what
 * the executing buffer reads. Operand values are not checked, which lets a test write malformed
 * commands as easily as good ones.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Camera/CommandBuffers/RenderingCommandBuffer.h"

// Test helper: writes rendering commands in the byte format that
// RenderingCommandBuffer executes (each command 4-byte aligned, its 32-bit
// kind, the payload at the next 4-byte aligned offset, 8 for plugin
// events; property blocks after the fixed payload). Nothing in the engine
// records commands; tests build their streams with this.
class CommandStreamWriter
{
public:
    // Each of the three makers sets one field and leaves the others neutral: 0 for the instance ID
    // and the built-in kind, but -1 for the name ID.
    static RenderTargetSpec Builtin(int kind) { return RenderTargetSpec{0, kind, -1}; }
    static RenderTargetSpec Texture(int32_t instanceID) { return RenderTargetSpec{instanceID, 0, -1}; }
    static RenderTargetSpec Temporary(int32_t nameID) { return RenderTargetSpec{0, 0, nameID}; }

    // A pointer taken from this vector becomes invalid once another command makes it grow.
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    size_t Size() const { return m_Bytes.size(); }
    // Hands the stream to a buffer.
    void AppendTo(RenderingCommandBuffer& buffer) const
    {
        // Padding was counted from the start of this vector. The alignment therefore holds in the
        // buffer only if the bytes land there at a multiple of 4, or of 8 when the stream has
        // plugin events.
        buffer.AppendStreamBytes(m_Bytes.data(), m_Bytes.size());
    }
    // Keeps only the first `size` bytes.
    void Truncate(size_t size) { m_Bytes.resize(size); }

    void DrawRenderer(int32_t renderer, int32_t material, int16_t subMesh, int16_t pass)
    {
        Begin(kRenderCommandDrawRenderer);
        Int(renderer);
        Int(material);
        // The two 16-bit fields fill one 32-bit word together, so the command ends aligned.
        Short(subMesh);
        Short(pass);
    }
    void DrawMesh(const float matrix[16], int32_t mesh, int32_t material, int16_t subMesh, int16_t pass,
                  const std::vector<uint8_t>& properties = {})
    {
        Begin(kRenderCommandDrawMesh);
        Floats(matrix, 16);
        Int(mesh);
        Int(material);
        Short(subMesh);
        Short(pass);
        // Without properties the length word 0 is still written, which makes the command 84 bytes:
        // kind 4, matrix 64, IDs 8, shorts 4, length 4.
        Block(properties);
    }
    void DrawProcedural(const float matrix[16], int32_t material, int32_t pass, int32_t topology,
                        int32_t vertexCount, int32_t instanceCount,
                        const std::vector<uint8_t>& properties = {})
    {
        Begin(kRenderCommandDrawProcedural);
        Floats(matrix, 16);
        Int(material);
        // The pass takes 32 bits here, but 16 in DrawMesh and DrawRenderer.
        Int(pass);
        Int(topology);
        Int(vertexCount);
        Int(instanceCount);
        Block(properties);
    }
    void SetRenderTarget(const RenderTargetSpec& target, int32_t mipLevel = 0, int32_t cubeFace = -1)
    {
        Begin(kRenderCommandSetRenderTarget);
        Spec(target);
        Int(mipLevel);
        Int(cubeFace);
    }
    void SetRenderTargets(const std::vector<RenderTargetSpec>& colors, const RenderTargetSpec& depth,
                          int32_t mipLevel = 0, int32_t cubeFace = -1)
    {
        Begin(kRenderCommandSetRenderTargetMulti);
        // The real list size is written, while the slots below stop at eight, so callers should
        // pass at most eight colours.
        Int(static_cast<int32_t>(colors.size()));
        // The colours go out as three arrays of eight, not as eight specs in a row. With two
        // colours, slots 2 to 7 hold 0, 0 and -1, and the depth spec lies 100 bytes into the
        // payload whatever the count.
        for (size_t i = 0; i < 8; ++i)
            Int(i < colors.size() ? colors[i].instanceID : 0);
        for (size_t i = 0; i < 8; ++i)
            Int(i < colors.size() ? colors[i].builtinKind : 0);
        for (size_t i = 0; i < 8; ++i)
            Int(i < colors.size() ? colors[i].nameID : -1);
        Spec(depth);
        Int(mipLevel);
        Int(cubeFace);
    }
    void Blit(const RenderTargetSpec& source, const RenderTargetSpec& destination, int32_t material = 0,
              int16_t pass = -1)
    {
        Begin(kRenderCommandBlit);
        Spec(source);
        Spec(destination);
        Int(material);
        Short(pass);
        // Fills the other half of the word that the pass begins.
        Short(0);
    }
    void Clear(const float color[4], int32_t flags, float depth, int32_t stencil)
    {
        Begin(kRenderCommandClear);
        Floats(color, 4);
        Int(flags);
        Floats(&depth, 1);
        Int(stencil);
    }
    void GetTemporaryTexture(int32_t nameID, int32_t width, int32_t height, int32_t format = 0,
                             int32_t depthBits = 0, int32_t filter = 1, int32_t readWrite = 0,
                             int32_t antiAliasing = 1)
    {
        Begin(kRenderCommandGetTemporaryTexture);
        // The order of this list is the payload layout, one word per value.
        for (int32_t value : {nameID, width, height, format, depthBits, filter, readWrite, antiAliasing})
            Int(value);
    }
    void ReleaseTemporaryTexture(int32_t nameID)
    {
        Begin(kRenderCommandReleaseTemporaryTexture);
        Int(nameID);
    }
    void SetGlobalFloat(int32_t nameID, float value)
    {
        Begin(kRenderCommandSetGlobalFloat);
        Int(nameID);
        Floats(&value, 1);
    }
    void SetGlobalVector(int32_t nameID, float x, float y, float z, float w)
    {
        Begin(kRenderCommandSetGlobalVector);
        Int(nameID);
        const float values[4] = {x, y, z, w};
        Floats(values, 4);
    }
    void SetGlobalMatrix(int32_t nameID, const float matrix[16])
    {
        Begin(kRenderCommandSetGlobalMatrix);
        Int(nameID);
        Floats(matrix, 16);
    }
    void SetGlobalTexture(int32_t nameID, const RenderTargetSpec& texture)
    {
        Begin(kRenderCommandSetGlobalTexture);
        Int(nameID);
        Spec(texture);
    }
    void SetShadowmapSampling(const RenderTargetSpec& texture, int32_t mode)
    {
        Begin(kRenderCommandSetShadowmapSampling);
        Spec(texture);
        Int(mode);
    }
    void PluginEvent(void (*callback)(int), int32_t eventID)
    {
        Begin(kRenderCommandPluginEvent);
        // The pointer needs 8-byte alignment. With the kind at offset 0, four zero bytes follow
        // and the pointer goes to 8; with the kind at 4, the pointer goes to 8 without padding.
        Pad(8);
        // Widened to 64 bits so that the field has one size whatever the pointer width of the
        // platform.
        const uint64_t pointer = reinterpret_cast<uint64_t>(callback);
        Raw(&pointer, 8);
        Int(eventID);
        Int(0);
    }
    // A command of any kind with the given payload words.
    void Command(int32_t kind, const std::vector<int32_t>& payload = {})
    {
        // Nothing ties the kind to the payload length, so a test can write an unknown kind or too
        // few words.
        Begin(kind);
        for (int32_t value : payload)
            Int(value);
    }

private:
    void Begin(int32_t kind)
    {
        // The commands above end aligned by themselves, so this adds bytes only after Truncate has
        // cut the stream at an uneven size: after a cut to 10, the next kind goes to offset 12.
        Pad(4);
        Int(kind);
    }
    void Pad(size_t alignment)
    {
        while (m_Bytes.size() % alignment != 0)
            m_Bytes.push_back(0);
    }
    void Raw(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    }
    void Int(int32_t value) { Raw(&value, 4); }
    void Short(int16_t value) { Raw(&value, 2); }
    void Floats(const float* values, size_t count) { Raw(values, 4 * count); }
    void Spec(const RenderTargetSpec& spec)
    {
        Int(spec.instanceID);
        Int(spec.builtinKind);
        Int(spec.nameID);
    }
    void Block(const std::vector<uint8_t>& properties)
    {
        // The length leaves out the padding: five property bytes give the word 5, the five bytes
        // and then three zeros.
        Int(static_cast<int32_t>(properties.size()));
        Raw(properties.data(), properties.size());
        Pad(4);
    }

    std::vector<uint8_t> m_Bytes;
};
