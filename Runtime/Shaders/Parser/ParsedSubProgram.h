#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"

namespace Tintforge
{
class ShaderErrors;

enum
{
    kChannelBindingTargets = 28,
};

// Which mesh channel feeds each of the 28 shader inputs of a sub-program.
struct ChannelBindings
{
    int32_t sourceForTarget[kChannelBindingTargets];
    uint32_t targetMask = 0;
    uint32_t sourceMask = 0;

    ChannelBindings() { Reset(); }
    void Reset();
    // Target -1 only marks the source channel as used. The caller keeps the
    // target in -1..27 and the source in 0..31.
    void Bind(int source, int target);
    // With validate, a binding that ValidateChannelBinding refuses is reported
    // to errors and not made; answers whether it was made.
    bool Bind(int source, int target, bool validate, ShaderErrors* errors);
    // Copies every target bound in `from` over this record's.
    void Merge(const ChannelBindings& from);
};

// Vertex to vertex, any generic attribute, normal, colour and texture
// coordinates to their own targets; anything else adds "Invalid channel
// binding (%d to %d)" to errors (when given) and answers false.
bool ValidateChannelBinding(int source, int target, ShaderErrors* errors);

struct ParserVectorParam
{
    EngineString name;
    int32_t dataType;
    int32_t index;
    int32_t columnCount;
};

struct ParserMatrixParam
{
    EngineString name;
    int32_t dataType;
    int32_t index;
    int32_t rowCount;
};

struct ParserTextureParam
{
    EngineString name;
    int32_t index;
    int32_t samplerIndex; // -1: no separate sampler
    int32_t dimension;
};

struct ParserBufferParam
{
    EngineString name;
    int32_t index;
};

struct ParserConstantBuffer
{
    EngineString name;
    std::vector<ParserMatrixParam> matrixParams;
    std::vector<ParserVectorParam> vectorParams;
    int32_t size;
};

struct ParserConstantBufferBinding
{
    EngineString name;
    int32_t bindIndex;
};

// One compiled variant of one program stage, as the shader text describes it
// or as a compiled-program blob carries it.
class ParsedSubProgram
{
public:
    ParsedSubProgram();

    void SetKeywords(const char* const* names, size_t count);
    void EnableKeyword(const char* name) { keywords.Enable(GetShaderKeywordIndex(name)); }
    void AddConstantBuffer(const char* name, size_t nameLength, int32_t size);
    void BindConstantBuffer(const char* name, size_t nameLength, int32_t index);
    // Both go to the most recently added constant buffer, or to the global
    // lists while there is none.
    void AddVectorParam(int32_t dataType, int32_t index, int32_t columnCount, const char* name,
                        size_t nameLength);
    void AddMatrixParam(int32_t dataType, int32_t index, const char* name, size_t nameLength,
                        int32_t rowCount);
    void AddTextureParam(int32_t index, const char* name, size_t nameLength, int32_t dimension,
                         int32_t samplerIndex);
    void AddBufferParam(int32_t index, const char* name, size_t nameLength);

    int32_t programType = 0;
    dynamic_array<uint8_t> code;
    EngineString source;
    int32_t blobIndex = -1;
    ChannelBindings channels;
    ShaderKeywordSet keywords;
    std::vector<ParserVectorParam> vectorParams;
    std::vector<ParserMatrixParam> matrixParams;
    std::vector<ParserTextureParam> textureParams;
    std::vector<ParserBufferParam> bufferParams;
    std::vector<ParserConstantBuffer> constantBuffers;
    std::vector<ParserConstantBufferBinding> constantBufferBindings;
};
} // namespace Tintforge
