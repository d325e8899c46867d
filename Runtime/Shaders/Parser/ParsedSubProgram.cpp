/*
 * Collects the description of one shader sub-program: its keywords, its parameters and which mesh
 * channel feeds each input. The Add methods append in call order, and that order carries meaning,
 * because vector and matrix parameters attach to the latest constant buffer. Channel bindings are
 * kept as a source per target plus two bit masks, which the binding methods update together.
 */
#include "Runtime/Shaders/Parser/ParsedSubProgram.h"

#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Shaders/Errors/ShaderErrors.h"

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
    // Writes without range checks, so target must already be a valid array index or -1. Binding
    // source 3 to target 5 stores 3 in slot 5, then sets bit 5 of targetMask and bit 3 of
    // sourceMask.
    if (target != -1)
    {
        sourceForTarget[target] = source;
        targetMask |= 1u << target;
    }
    sourceMask |= 1u << source;
}

bool ChannelBindings::Bind(int source, int target, bool validate, ShaderErrors* errors)
{
    if (validate && !ValidateChannelBinding(source, target, errors))
        return false;
    // This check also runs without validation, since it protects the array write and the shifts; a
    // refusal here reports nothing. Target -1 gets through only when validate is false, because
    // validation demands a target of at least 0.
    if (source < 0 || source > 31 || target < -1 || target >= kChannelBindingTargets)
        return false;
    Bind(source, target);
    return true;
}

void ChannelBindings::Merge(const ChannelBindings& from)
{
    for (int target = 0; target < kChannelBindingTargets; ++target)
    {
        if ((from.targetMask & (1u << target)) == 0)
            continue;
        int source = from.sourceForTarget[target];
        sourceForTarget[target] = source;
        targetMask |= 1u << target;
        // A shift by a negative count is undefined, so a source outside 0 to 31 leaves the mask
        // alone.
        if (source >= 0 && source < 32)
            sourceMask |= 1u << source;
    }
}

bool ValidateChannelBinding(int source, int target, ShaderErrors* errors)
{
    // A source that names no channel (an unknown channel name) cannot be bound.
    bool valid =
        source >= 0 && source < 32 && target >= 0 && target < kChannelBindingTargets &&
        ((source == 0 && target == 0) || (target >= 12 && target <= 27) || (source == 1 && target == 2) ||
         (source == 2 && target == 1) || (source >= 3 && source <= 7 && target >= 3 && target <= 11));
    if (!valid && errors != nullptr)
        errors->AddShaderError(FormatString("Invalid channel binding (%d to %d)", source, target), 0, false);
    return valid;
}

ParsedSubProgram::ParsedSubProgram() : code(kMemDynamicArray)
{
    vectorParams.reserve(8);
    matrixParams.reserve(4);
    textureParams.reserve(4);
}

void ParsedSubProgram::SetKeywords(const char* const* names, size_t count)
{
    // Starting from an empty set makes this replace earlier keywords rather than add to them.
    keywords.Reset();
    for (size_t i = 0; i < count; ++i)
        EnableKeyword(names[i]);
}

void ParsedSubProgram::AddConstantBuffer(const char* name, size_t nameLength, int32_t size)
{
    constantBuffers.push_back(ParserConstantBuffer{EngineString(name, nameLength), {}, {}, size});
}

void ParsedSubProgram::BindConstantBuffer(const char* name, size_t nameLength, int32_t index)
{
    constantBufferBindings.push_back(ParserConstantBufferBinding{EngineString(name, nameLength), index});
}

void ParsedSubProgram::AddVectorParam(int32_t dataType, int32_t index, int32_t columnCount, const char* name,
                                      size_t nameLength)
{
    // Global parameters must be added before the first AddConstantBuffer call, as nothing here
    // closes a buffer again. BindConstantBuffer does not affect the choice.
    auto& list = constantBuffers.empty() ? vectorParams : constantBuffers.back().vectorParams;
    list.push_back(ParserVectorParam{EngineString(name, nameLength), dataType, index, columnCount});
}

void ParsedSubProgram::AddMatrixParam(int32_t dataType, int32_t index, const char* name, size_t nameLength,
                                      int32_t rowCount)
{
    auto& list = constantBuffers.empty() ? matrixParams : constantBuffers.back().matrixParams;
    list.push_back(ParserMatrixParam{EngineString(name, nameLength), dataType, index, rowCount});
}

void ParsedSubProgram::AddTextureParam(int32_t index, const char* name, size_t nameLength, int32_t dimension,
                                       int32_t samplerIndex)
{
    // The record holds samplerIndex before dimension, the reverse of the argument order.
    textureParams.push_back(
        ParserTextureParam{EngineString(name, nameLength), index, samplerIndex, dimension});
}

void ParsedSubProgram::AddBufferParam(int32_t index, const char* name, size_t nameLength)
{
    bufferParams.push_back(ParserBufferParam{EngineString(name, nameLength), index});
}
} // namespace Tintforge
