#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Shaders/Parser/ParsedSubProgram.h"
#include "Runtime/Shaders/Parser/ShaderTags.h"

// The shader as the text describes it: what the parser builds and the runtime
// shader is built from. Created and destroyed on the main thread.
namespace Tintforge
{
// A literal (property ID -1) or a reference to a property by its ID (value 0).
// Enumerated render states keep their number in the float.
struct ValueRef
{
    float val = 0.0f;
    int32_t id = -1;

    ValueRef() = default;
    explicit ValueRef(float value) : val(value) {}
    static ValueRef Property(int32_t propertyID)
    {
        ValueRef ref;
        ref.id = propertyID;
        return ref;
    }
    bool operator==(const ValueRef&) const = default;
};

struct ColorRef
{
    EngineString name;
    ValueRef r, g, b, a;
    int32_t colorID = -1; // -1: written out; else the bracketed name's ID

    ColorRef() = default;
    ColorRef(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
};

enum ParserPassType
{
    kParserPassNormal = 0,
    kParserPassUse = 1,
    kParserPassGrab = 2,
};

enum ParserProgramSlot
{
    kParserProgramVertex = 1,
    kParserProgramFragment = 2,
    kParserProgramGeometry = 3,
    kParserProgramHull = 4,
    kParserProgramDomain = 5,
    kParserProgramSlotCount = 6,
};

struct ParserRenderState
{
    ValueRef zTest{4};
    ValueRef zWrite{1};
    int32_t alphaTestFunction = 0;
    ValueRef alphaTestReference{0};
    ValueRef shininess{0};
    ValueRef culling{2};
    ValueRef offsetFactor{0};
    ValueRef offsetUnits{0};
    bool lighting = false;
    ValueRef alphaToMask{0};
    ValueRef srcBlend{1};
    ValueRef destBlend{0};
    ValueRef srcBlendAlpha{1};
    ValueRef destBlendAlpha{0};
    ValueRef blendOp{0};
    ValueRef blendOpAlpha{0};
    ValueRef colorMask{15};
    ColorRef constantColor{0, 0, 0, 1.1f};
    ColorRef diffuse{0, 0, 0, 1};
    ColorRef ambient{0, 0, 0, 1};
    ColorRef specular{0, 0, 0, 1};
    ColorRef emission{0, 0, 0, 1};
    bool separateSpecular = false;
    // (pass, fail, depth-fail, comparison) for both faces, front, back.
    ValueRef stencilOp[4] = {ValueRef(0), ValueRef(0), ValueRef(0), ValueRef(8)};
    ValueRef stencilOpFront[4] = {ValueRef(0), ValueRef(0), ValueRef(0), ValueRef(8)};
    ValueRef stencilOpBack[4] = {ValueRef(0), ValueRef(0), ValueRef(0), ValueRef(8)};
    ValueRef stencilReadMask{255};
    ValueRef stencilWriteMask{255};
    ValueRef stencilRef{0};
    ValueRef fogStart;
    ValueRef fogEnd;
    ValueRef fogDensity;
    ColorRef fogColor;
    int32_t fogMode = -1;
    int32_t gpuProgramID = -1;
    int32_t colorMaterialMode = 0;
    ChannelBindings channels;

    // The fog values refer to the global fog properties.
    ParserRenderState();
};

enum StencilOpIndex
{
    kStencilOpPass = 0,
    kStencilOpFail = 1,
    kStencilOpZFail = 2,
    kStencilOpComp = 3,
};

// One block of the state stack: Category, SubShader, Pass and the Material,
// Fog and Stencil blocks each push a copy of the block beneath.
struct ParserState
{
    EngineString name;
    ParserRenderState state;
    ShaderTagMap tags;
    int32_t lod = 0;
};

// Adds the keys of `from` that `into` does not have yet.
void MergeShaderTags(ShaderTagMap& into, const ShaderTagMap& from);

enum ParserPropertyKind
{
    kParserPropertyColor = 0,
    kParserPropertyVector = 1,
    kParserPropertyFloat = 2,
    kParserPropertyRange = 3,
    kParserPropertyTexture = 4,
};

enum ParserPropertyFlags
{
    kPropFlagHideInInspector = 1,
    kPropFlagPerRendererData = 2,
    kPropFlagNoScaleOffset = 4,
    kPropFlagNormal = 8,
    kPropFlagHDR = 16,
    kPropFlagGamma = 32,
};

struct ParserProperty
{
    EngineString name;
    EngineString description;
    std::vector<EngineString> attributes; // the ones no flag stands for
    int32_t kind = kParserPropertyFloat;
    uint32_t flags = 0;
    float defaultValue[4] = {0, 0, 0, 0};
    EngineString defaultTextureName;
    int32_t textureDimension = 5;

    // Known attribute texts become flags (ignoring ASCII case); others are
    // kept in order.
    void AddAttribute(const char* text);
};

struct ParserTextureStage
{
    int32_t textureID = -1;
    uint32_t colorCombiner = 0x01010000;
    uint32_t alphaCombiner = 0x01050004;
    ValueRef constantColor[4];
    int32_t constantColorID = -1;
    bool constantColorSet = false;
    bool usesLightmapMatrix = false;
};

struct ParserProgram
{
    std::vector<std::unique_ptr<ParsedSubProgram>> subPrograms;
};

class ParserBasePass
{
public:
    explicit ParserBasePass(int32_t type) : m_Type(type) {}
    ParserBasePass(const ParserBasePass&) = delete;
    ParserBasePass& operator=(const ParserBasePass&) = delete;
    virtual ~ParserBasePass() = default;
    int32_t GetType() const { return m_Type; }

private:
    int32_t m_Type;
};

class ParserPass : public ParserBasePass
{
public:
    ParserPass() : ParserBasePass(kParserPassNormal) {}

    ParserState state;
    std::vector<ParserTextureStage> stages;
    std::unique_ptr<ParserProgram> programs[kParserProgramSlotCount];
};

class ParserUsePass : public ParserBasePass
{
public:
    explicit ParserUsePass(EngineString passName) : ParserBasePass(kParserPassUse), name(std::move(passName))
    {
    }

    EngineString name; // shader name, '/', pass name
};

class ParserGrabPass : public ParserBasePass
{
public:
    ParserGrabPass() : ParserBasePass(kParserPassGrab) {}

    EngineString name;        // upper case
    EngineString textureName; // empty: the shared grab texture
    ShaderTagMap tags;
};

struct ParserSubShader
{
    std::vector<std::unique_ptr<ParserBasePass>> passes;
    ShaderTagMap tags;
    int32_t lod = 0;
};

struct ParserShader
{
    std::vector<ParserProperty> properties;
    std::vector<std::unique_ptr<ParserSubShader>> subShaders;
    EngineString name;
    EngineString customEditorName;
    EngineString fallbackName;
    std::vector<std::pair<EngineString, EngineString>> dependencies; // name, shader name
    bool fallbackOff = false;
};

// The stack of state blocks the parser applies commands to. The bottom block
// holds the defaults.
class ParserStateStack
{
public:
    ParserStateStack() = default;
    ParserStateStack(const ParserStateStack&) = delete;
    ParserStateStack& operator=(const ParserStateStack&) = delete;
    ~ParserStateStack() { Clear(); }

    void Push(std::unique_ptr<ParserState> state) { m_States.push_back(std::move(state)); }
    // Pushes a copy of the top block.
    void PushStateCopy() { m_States.push_back(std::make_unique<ParserState>(*m_States.back())); }
    void Pop() { m_States.pop_back(); }
    ParserState& Top() { return *m_States.back(); }
    ParserState& Below() { return *m_States[m_States.size() - 2]; }
    size_t Size() const { return m_States.size(); }
    void Clear() { m_States.clear(); }

private:
    std::deque<std::unique_ptr<ParserState>> m_States;
};

// The process's state stack.
ParserStateStack& GetParserStateStack();
} // namespace Tintforge
