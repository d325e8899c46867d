#pragma once

// The actions of the shader text grammar (ShaderParser.y), over the parse-wide
// state of ShaderParseContext. Text arguments come from the parse's string
// arena: functions taking `char*` free it, TakeText turns one into a string.

#include <cstdint>
#include <memory>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Shaders/Parser/ParserShader.h"
#include "Runtime/Shaders/Parser/ShaderParseContext.h"

struct ParserValueNode;
struct ParserVectorNode;
struct ParserColorNode;

namespace Tintforge
{
inline ShaderParseContext& Context()
{
    return GetShaderParseContext();
}
inline ParserState& Top()
{
    return GetParserStateStack().Top();
}
ParsedSubProgram& Sub();
ParserTextureStage& Stage();

EngineString TakeText(char* text);
EngineString ToUpperAscii(const EngineString& text);
// Truncated toward zero, clamped to the 32-bit range.
int NumberToInt(float number);
int32_t PropertyID(const char* name);

ParserValueNode PropertyNode(char* name, bool free = true);
ParserValueNode EnumNode(int value);
ValueRef Ref(const ParserValueNode& node);
ValueRef PropertyRef(char* name);
ColorRef TakeColor(ParserColorNode& node);

void AddWarning(const char* message);
void AddError(const EngineString& message);
void SetShaderName(const EngineString& name);
void AddDependency(const EngineString& name, const EngineString& shaderName);

void SetPropertyVector(int kind, const ParserVectorNode& value);
void SetPropertyFloat(int kind, float value, float minimum, float maximum);
void SetPropertyTexture(int dimension, const EngineString& defaultName);
void WarnTextureMatrix(const EngineString& name);

void AddTag(char* key, char* value);
void AddChannelBinding(const EngineString& sourceName, int target, bool validate);

void EndMaterialBlock();
void EndFogBlock();
void EndStencilBlock();
void SetAlphaTest(int function, const ParserValueNode& reference);
void SetBlend(const ParserValueNode& src, const ParserValueNode& dst, const ParserValueNode& srcAlpha,
              const ParserValueNode& dstAlpha);

void BeginPass();
void EndPass();
void EndSubShader();

void EndProgram(const EngineString& type);
void BeginSubProgram(const char* platform);
void EndSubProgram();
void AddVector(int dataType, float index, char* name, int count);
void AddMatrix(int dataType, float index, char* name, int rows);
void AddTexture(int index, char* name, int dimension, int sampler);
void SetKeywords();

void BeginStage(char* textureName);
void SetStageConstantColor(ParserColorNode& color);
void SetStageMatrix(const EngineString& name);
uint32_t Combiner(int scale, int first, int operation, int second);
} // namespace Tintforge

const char* GetShaderTokenName(int token);
