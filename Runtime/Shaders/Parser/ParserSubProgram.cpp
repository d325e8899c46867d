#include "Runtime/Shaders/Parser/ParserSubProgram.h"

namespace Tintforge
{
void ChannelBindings::Reset()
{
    for (int32_t& source : sourceForTarget)
        source = -1;
    targetMask = 0;
    sourceMask = 0;
}

void ChannelBindings::Bind(int source, int target)
{
    if (target != -1)
    {
        sourceForTarget[target] = source;
        targetMask |= 1u << target;
    }
    sourceMask |= 1u << source;
}

ParserSubProgram::ParserSubProgram() : code(kMemDynamicArray)
{
    vectorParams.reserve(8);
    matrixParams.reserve(4);
    textureParams.reserve(4);
}

void ParserSubProgram::SetKeywords(const char* const* names, size_t count)
{
    keywords.Reset();
    for (size_t i = 0; i < count; ++i)
        EnableKeyword(names[i]);
}

void ParserSubProgram::AddConstantBuffer(const char* name, size_t nameLength, int32_t size)
{
    constantBuffers.push_back(ParserConstantBuffer{EngineString(name, nameLength), {}, {}, size});
}

void ParserSubProgram::BindConstantBuffer(const char* name, size_t nameLength, int32_t index)
{
    constantBufferBindings.push_back(ParserConstantBufferBinding{EngineString(name, nameLength), index});
}

void ParserSubProgram::AddVectorParam(int32_t dataType, int32_t index, int32_t columnCount, const char* name,
                                      size_t nameLength)
{
    auto& list = constantBuffers.empty() ? vectorParams : constantBuffers.back().vectorParams;
    list.push_back(ParserVectorParam{EngineString(name, nameLength), dataType, index, columnCount});
}

void ParserSubProgram::AddMatrixParam(int32_t dataType, int32_t index, const char* name, size_t nameLength,
                                      int32_t rowCount)
{
    auto& list = constantBuffers.empty() ? matrixParams : constantBuffers.back().matrixParams;
    list.push_back(ParserMatrixParam{EngineString(name, nameLength), dataType, index, rowCount});
}

void ParserSubProgram::AddTextureParam(int32_t index, const char* name, size_t nameLength, int32_t dimension,
                                       int32_t samplerIndex)
{
    textureParams.push_back(ParserTextureParam{EngineString(name, nameLength), index, samplerIndex, dimension});
}

void ParserSubProgram::AddBufferParam(int32_t index, const char* name, size_t nameLength)
{
    bufferParams.push_back(ParserBufferParam{EngineString(name, nameLength), index});
}
} // namespace Tintforge
