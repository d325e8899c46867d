#include "Runtime/Shaders/Parser/ShaderParserActions.h"

#include <cmath>

#include "Runtime/Foundation/Memory/StackAllocator.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Shaders/Building/ShaderBuilding.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "ShaderParser.tab.hpp"

namespace Tintforge
{
ParsedSubProgram& Sub()
{
    ShaderParseContext& context = Context();
    if (!context.subProgram)
        context.subProgram = std::make_unique<ParsedSubProgram>();
    return *context.subProgram;
}

ParserTextureStage& Stage()
{
    ShaderParseContext& context = Context();
    if (context.stages.empty())
        context.stages.emplace_back();
    return context.stages.back();
}

EngineString TakeText(char* text)
{
    EngineString result(text != nullptr ? text : "");
    FreeTempString(text);
    return result;
}

EngineString ToUpperAscii(const EngineString& text)
{
    EngineString result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

int NumberToInt(float number)
{
    if (!(number > -2147483648.0f))
        return number != number ? 0 : INT32_MIN;
    if (number >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int>(number);
}

int32_t PropertyID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

ParserValueNode PropertyNode(char* name, bool free)
{
    ParserValueNode node{0.0f, PropertyID(name)};
    if (free)
        FreeTempString(name);
    return node;
}

ParserValueNode EnumNode(int value)
{
    return ParserValueNode{static_cast<float>(value), -1};
}

ValueRef Ref(const ParserValueNode& node)
{
    ValueRef ref(node.val);
    ref.id = node.id;
    return ref;
}

ValueRef PropertyRef(char* name)
{
    return Ref(PropertyNode(name));
}

ColorRef TakeColor(ParserColorNode& node)
{
    ColorRef color;
    color.r = Ref(node.c[0]);
    color.g = Ref(node.c[1]);
    color.b = Ref(node.c[2]);
    color.a = Ref(node.c[3]);
    color.colorID = node.colorID;
    if (node.name != nullptr)
        color.name = TakeText(node.name);
    node.name = nullptr;
    return color;
}

void AddWarning(const char* message)
{
    ShaderParseContext& context = Context();
    if (context.errors != nullptr)
        context.errors->AddShaderError(EngineString(message), context.line, true);
}

void AddError(const EngineString& message)
{
    ShaderParseContext& context = Context();
    if (context.errors != nullptr)
        context.errors->AddShaderError(message, context.line, false);
}

void SetShaderName(const EngineString& name)
{
    Context().shader->name = name;
    GetCurrentShaderName() = name;
}

void AddDependency(const EngineString& name, const EngineString& shaderName)
{
    Context().shader->dependencies.emplace_back(name, shaderName);
}

void SetPropertyVector(int kind, const ParserVectorNode& value)
{
    ParserProperty& property = *Context().property;
    property.kind = kind;
    for (int i = 0; i < 4; ++i)
        property.defaultValue[i] = value.v[i];
}

void SetPropertyFloat(int kind, float value, float minimum, float maximum)
{
    ParserProperty& property = *Context().property;
    property.kind = kind;
    property.defaultValue[0] = value;
    if (kind == kParserPropertyRange)
    {
        property.defaultValue[1] = minimum;
        property.defaultValue[2] = maximum;
    }
}

void SetPropertyTexture(int dimension, const EngineString& defaultName)
{
    ParserProperty& property = *Context().property;
    property.kind = kParserPropertyTexture;
    property.textureDimension = dimension;
    property.defaultTextureName = defaultName;
}

void WarnTextureMatrix(const EngineString& name)
{
    AddWarning(
        FormatString("Fixed function texture matrix '%s' used; they don't do anything now", name.c_str())
            .c_str());
}

void AddTag(char* key, char* value)
{
    int32_t keyID = GetShaderTagID(key);
    int32_t valueID = GetShaderTagID(value);
    Context().tags[keyID] = valueID;
    FreeTempString(key);
    FreeTempString(value);
}

void AddChannelBinding(const EngineString& sourceName, int target, bool validate)
{
    int source = GetShaderChannelFromName(sourceName);
    ShaderParseContext& context = Context();
    if (validate)
    {
        // An unknown channel name is refused like any other invalid pair.
        context.bindings.Bind(source, target, true, context.errors);
        return;
    }
    if (source >= 0)
        Sub().channels.Bind(source, target);
}

void EndMaterialBlock()
{
    ParserStateStack& stack = GetParserStateStack();
    ParserRenderState& from = stack.Top().state;
    ParserRenderState& into = stack.Below().state;
    into.ambient = from.ambient;
    into.diffuse = from.diffuse;
    into.specular = from.specular;
    into.emission = from.emission;
    into.shininess = from.shininess;
    stack.Pop();
}

void EndFogBlock()
{
    ParserStateStack& stack = GetParserStateStack();
    ParserRenderState& from = stack.Top().state;
    ParserRenderState& into = stack.Below().state;
    into.fogColor = from.fogColor;
    into.fogMode = from.fogMode;
    into.fogDensity = from.fogDensity;
    into.fogStart = from.fogStart;
    into.fogEnd = from.fogEnd;
    stack.Pop();
}

void EndStencilBlock()
{
    ParserStateStack& stack = GetParserStateStack();
    ParserRenderState& from = stack.Top().state;
    ParserRenderState& into = stack.Below().state;
    into.stencilRef = from.stencilRef;
    into.stencilReadMask = from.stencilReadMask;
    into.stencilWriteMask = from.stencilWriteMask;
    for (int i = 0; i < 4; ++i)
    {
        into.stencilOp[i] = from.stencilOp[i];
        into.stencilOpFront[i] = from.stencilOpFront[i];
        into.stencilOpBack[i] = from.stencilOpBack[i];
    }
    stack.Pop();
}

void SetAlphaTest(int function, const ParserValueNode& reference)
{
    Top().state.alphaTestFunction = function;
    Top().state.alphaTestReference = Ref(reference);
}

void SetBlend(const ParserValueNode& src, const ParserValueNode& dst, const ParserValueNode& srcAlpha,
              const ParserValueNode& dstAlpha)
{
    ParserRenderState& state = Top().state;
    state.srcBlend = Ref(src);
    state.destBlend = Ref(dst);
    state.srcBlendAlpha = Ref(srcAlpha);
    state.destBlendAlpha = Ref(dstAlpha);
}

void BeginPass()
{
    ShaderParseContext& context = Context();
    GetParserStateStack().PushStateCopy();
    for (auto& slot : context.programSlots)
        slot.reset();
    context.stages.clear();
}

void EndPass()
{
    ShaderParseContext& context = Context();
    auto pass = std::make_unique<ParserPass>();
    pass->state = Top();
    pass->stages = std::move(context.stages);
    context.stages.clear();
    for (int slot = 0; slot < kParserProgramSlotCount; ++slot)
        pass->programs[slot] = std::move(context.programSlots[slot]);
    GetParserStateStack().Pop();
    context.passes.push_back(std::move(pass));
}

void EndSubShader()
{
    ShaderParseContext& context = Context();
    auto subShader = std::make_unique<ParserSubShader>();
    subShader->passes = std::move(context.passes);
    context.passes.clear();
    subShader->tags = Top().tags;
    subShader->lod = Top().lod;
    GetParserStateStack().Pop();
    context.shader->subShaders.push_back(std::move(subShader));
}

void EndProgram(const EngineString& type)
{
    static const char* const kTypes[kParserProgramSlotCount] = {nullptr, "vp", "fp", "gp", "hp", "dp"};
    ShaderParseContext& context = Context();
    for (int slot = 1; slot < kParserProgramSlotCount; ++slot)
    {
        if (type == kTypes[slot])
        {
            if (context.programSlots[slot])
                AddError(FormatString("Shader program of type '%s' already exists", type.c_str()));
            context.programSlots[slot] = std::move(context.program);
            return;
        }
    }
    AddError(EngineString("Shader program had errors"));
    context.program.reset();
}

void BeginSubProgram(const char* platform)
{
    ShaderParseContext& context = Context();
    context.skipSubProgram = platform != nullptr && SkipSubProgramForRenderer(context.rendererKind, platform);
    context.subProgram = std::make_unique<ParsedSubProgram>();
}

void EndSubProgram()
{
    ShaderParseContext& context = Context();
    if (!context.skipSubProgram && context.subProgram && context.program)
        context.program->subPrograms.push_back(std::move(context.subProgram));
    context.subProgram.reset();
    context.skipSubProgram = false;
}

void AddVector(int dataType, float index, char* name, int count)
{
    EngineString text = TakeText(name);
    Sub().AddVectorParam(dataType, NumberToInt(index), count, text.c_str(), text.size());
}

void AddMatrix(int dataType, float index, char* name, int rows)
{
    EngineString text = TakeText(name);
    Sub().AddMatrixParam(dataType, NumberToInt(index), text.c_str(), text.size(), rows);
}

void AddTexture(int index, char* name, int dimension, int sampler)
{
    EngineString text = TakeText(name);
    Sub().AddTextureParam(index, text.c_str(), text.size(), dimension, sampler);
}

void SetKeywords()
{
    ShaderParseContext& context = Context();
    std::vector<const char*> names;
    names.reserve(context.keywords.size());
    for (const EngineString& keyword : context.keywords)
        names.push_back(keyword.c_str());
    Sub().SetKeywords(names.data(), names.size());
    context.keywords.clear();
}

void BeginStage(char* textureName)
{
    ParserTextureStage stage;
    stage.textureID = PropertyID(textureName);
    FreeTempString(textureName);
    Context().stages.push_back(stage);
}

void SetStageConstantColor(ParserColorNode& color)
{
    ColorRef value = TakeColor(color);
    ParserTextureStage& stage = Stage();
    stage.constantColor[0] = value.r;
    stage.constantColor[1] = value.g;
    stage.constantColor[2] = value.b;
    stage.constantColor[3] = value.a;
    stage.constantColorID = value.colorID;
    stage.constantColorSet = true;
}

void SetStageMatrix(const EngineString& name)
{
    if (name == "orvex_LightmapMatrix")
        Stage().usesLightmapMatrix = true;
    else
        WarnTextureMatrix(name);
}

uint32_t Combiner(int scale, int first, int operation, int second)
{
    return (static_cast<uint32_t>(scale) << 24) | ((static_cast<uint32_t>(first) & 0xFF) << 16) |
           ((static_cast<uint32_t>(operation) & 0xFF) << 8) | (static_cast<uint32_t>(second) & 0xFF);
}
} // namespace Tintforge
