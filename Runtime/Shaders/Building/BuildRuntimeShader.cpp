/*
 * Builds the runtime shader that rendering uses out of shader text. BuildRuntimeShaderFromText
 * parses the text, then CreateRuntimeShader walks the parsed tree downwards: subshaders, their
 * passes, the programs of a normal pass, and the variants of a program. A variant whose record
 * names a blob entry is first looked for in the shader object's binary data. The property ID set
 * of a normal pass is handed down through state conversion and variant creation, so both work on
 * the same set. Parse, use pass and fallback name problems go into ShaderErrors, while program
 * loading problems are logged as warnings. A subshader, pass or variant that comes back null is
 * left out by its caller.
 */
#include "Runtime/Shaders/Building/ShaderBuilding.h"

#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Shaders/GpuProgramBlob/ReadGpuProgramBlob.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Shaders/PropertyLookup/ShaderPropertyLookup.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/ShaderProgram.h"
#include "Runtime/Shaders/Runtime/SubShader.h"

namespace Tintforge
{
namespace
{
// Keyword index that marks variants relying on native shadow samplers. CreateProgram leaves such
// variants out where the device has none.
const int kShadowsNativeKeyword = 11;
// Longest shader part of a use pass name that AddUsePass accepts, in bytes and without the slash.
const size_t kMaxUsePassShaderName = 255;

int32_t PropertyID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Accepts null, so the logging helpers always have a string to put into their message.
const char* ShaderNameOf(const ShaderBuildSource* shaderObject)
{
    return shaderObject != nullptr ? shaderObject->GetShaderName() : "<unknown shader>";
}

// The format must hold exactly one %s, which takes the shader name. A null shader object is
// allowed and is reported with instance ID 0.
void LogProgramFailure(const char* format, const ShaderBuildSource* shaderObject)
{
    EngineString message = FormatString(format, ShaderNameOf(shaderObject));
    ReportLogMessage(message.c_str(), 0, "", 0, kLogModeWarning,
                     shaderObject != nullptr ? shaderObject->GetShaderInstanceID() : 0);
}

// An id other than -1 means the value comes from a property, so the literal is cleared to 0. With
// id -1 the literal is the value: {id -1, val 2} stays 2, while {id 57, val 2} becomes {57, 0}.
ShaderStateValue Convert(const ValueRef& ref)
{
    ShaderStateValue value;
    value.id = ref.id;
    value.val = ref.id != -1 ? 0.0f : ref.val;
    return value;
}

// Can be called before a device exists; the kind is then kGfxRendererNone.
int RendererKind()
{
    return IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNone;
}

// Takes the passes with the given name from the first subshader of another shader. On any failure
// addedNone is set and the subshader gets no pass from here; CreateSubShader reacts by dropping
// the whole subshader.
void AddUsePass(const ParserUsePass& usePass, SubShader& subShader, ShaderDependencies& dependencies,
                int baked, ShaderErrors& errors, bool& addedNone)
{
    const EngineString& name = usePass.name;
    // The last slash is the separator, because shader names can contain slashes themselves:
    // "Effects/Glow/BASE" gives shader "Effects/Glow" and pass "BASE". A name such as "/BASE" has
    // an empty shader part and is refused.
    const char* slash = std::strrchr(name.c_str(), '/');
    size_t shaderNameLength = slash != nullptr ? static_cast<size_t>(slash - name.c_str()) : 0;
    if (slash == nullptr || shaderNameLength == 0 || shaderNameLength > kMaxUsePassShaderName)
    {
        EngineString message =
            ConcatEngineString("UsePass: unable to separate shader/passname part in '", name);
        message += "'";
        errors.AddShaderError(message, -1, false);
        addedNone = true;
        return;
    }
    EngineString shaderName(name.c_str(), shaderNameLength);
    bool found = false;
    // Bit 0 of baked is the only bit looked at here, as elsewhere in the build.
    const RuntimeShader* other = FindShaderDependency(shaderName, dependencies, (baked & 1) != 0, &found);
    std::vector<Pass*> passes;
    if (other != nullptr && !other->subShaders.empty())
        other->subShaders[0]->CollectPassesByName(slash + 1, passes);
    // An unknown shader, a shader without subshaders and a pass name without a match all end here.
    // Unlike a malformed name, they add no message at this point.
    if (passes.empty())
    {
        addedNone = true;
        return;
    }
    for (Pass* pass : passes)
        subShader.AddPass(pass);
}
} // namespace

// Pairs with the ORVEX_NEW in CreateRuntimeShader; both must name the same memory label.
void RuntimeShaderDeleter::operator()(RuntimeShader* shader) const
{
    ORVEX_DELETE(shader, kMemShader);
}

// Only an outdated format is worth a message. Other unusable types return false silently, since a
// shader may carry variants for several devices.
bool CheckSubProgramType(int programType, const ShaderBuildSource* shaderObject)
{
    // The device's answer: 0 usable, 2 an outdated compiled format.
    int usable = IsGpuProgramTypeUsable(programType);
    if (usable == 0)
        return true;
    if (usable == 2)
        LogProgramFailure(
            "Failed to create a shader variant in '%s'. You probably have precompiled shader asset "
            "from an old Orvex version.",
            shaderObject);
    return false;
}

// Makes one variant, or returns null when the device cannot use its type. A record with a blob
// index is read from binary data and built by a second call on the result. If that data is missing
// or unreadable, a warning is logged and the record's own type, source and code are used instead.
SubProgram* CreateSubProgramFromParsed(const ParsedSubProgram& record, PropertyNameIDSet& idSet,
                                       const ShaderBuildSource* shaderObject)
{
    if (record.blobIndex != -1)
    {
        const uint8_t* data = nullptr;
        size_t size = 0;
        if (shaderObject == nullptr || !shaderObject->GetSubProgramBlobEntry(record.blobIndex, &data, &size))
            LogProgramFailure("Failed to find expected binary shader data in '%s'.", shaderObject);
        else
        {
            // The first 8 bytes hold the tag and the program type. Checking the type here avoids
            // reading a whole blob that the device would refuse anyway; memcpy is used because
            // data need not be aligned.
            if (size >= 8)
            {
                uint32_t tag, type;
                std::memcpy(&tag, data, 4);
                std::memcpy(&type, data + 4, 4);
                if (tag == kGpuProgramBlobTag && !CheckSubProgramType(static_cast<int>(type), shaderObject))
                    return nullptr;
            }
            std::unique_ptr<ParsedSubProgram> read = ReadGpuProgramBlob(data, data + size);
            if (read)
            {
                // Clearing the index sends the nested call straight to the building part, so the
                // recursion is one level deep.
                read->blobIndex = -1;
                return CreateSubProgramFromParsed(*read, idSet, shaderObject);
            }
            LogProgramFailure("Failed to load GpuProgram from binary shader data in '%s'.", shaderObject);
        }
    }
    if (!CheckSubProgramType(record.programType, shaderObject))
        return nullptr;

    SubProgram* variant = new SubProgram(record.programType, record.source, &idSet);
    variant->keywords = record.keywords;
    variant->code.assign(record.code.begin(), record.code.end());
    // For this renderer kind the variant is complete with its keywords and code; channels and
    // parameters stay as the constructor left them.
    if (RendererKind() == 15)
        return variant;

    VertexChannelBindings& channels = variant->GetChannels();
    // Channels already present after construction take precedence over the record's.
    if (channels.targetMask == 0)
    {
        channels.targetMask = record.channels.targetMask;
        channels.sourceMask = record.channels.sourceMask;
        for (int target = 0; target < kChannelBindingTargets; ++target)
            channels.sourceForTarget[target] = static_cast<int8_t>(record.channels.sourceForTarget[target]);
        // The record had no bindings either, so source 0 is bound to target 0 and the variant does
        // not end up without a channel.
        if (channels.targetMask == 0)
            channels.Bind(0, 0);
    }

    GpuProgramParamTable& params = variant->GetParams();
    for (const ParserVectorParam& param : record.vectorParams)
        params.AddVectorParam(param.index, param.dataType, param.columnCount, param.name.c_str(), -1, &idSet);
    for (const ParserMatrixParam& param : record.matrixParams)
        params.AddMatrixParam(param.index, param.dataType, param.name.c_str(), param.rowCount, 4, -1, &idSet);
    // Constant buffers and their bind points are separate lists matched by name. The first binding
    // with the same name wins, and a buffer without one keeps bind index -1.
    for (const ParserConstantBuffer& buffer : record.constantBuffers)
    {
        int bindIndex = -1;
        for (const ParserConstantBufferBinding& binding : record.constantBufferBindings)
        {
            if (binding.name == buffer.name)
            {
                bindIndex = binding.bindIndex;
                break;
            }
        }
        // The returned index ties the parameters below to this buffer; the loops above pass -1 for
        // parameters outside any buffer.
        int index = params.AddConstantBuffer(buffer.name.c_str(), buffer.size, bindIndex);
        // The device buffer is rounded up to a multiple of 16 bytes, while the parameter table
        // keeps the declared size: 20 becomes (20 + 15) & ~15 = 32, and 32 stays 32.
        if (IsGfxDevice())
            GetGfxDevice().CreateConstantBuffer(buffer.name.c_str(), (buffer.size + 15) & ~15);
        for (const ParserVectorParam& param : buffer.vectorParams)
            params.AddVectorParam(param.index, param.dataType, param.columnCount, param.name.c_str(), index,
                                  &idSet);
        for (const ParserMatrixParam& param : buffer.matrixParams)
            params.AddMatrixParam(param.index, param.dataType, param.name.c_str(), param.rowCount, 4, index,
                                  &idSet);
    }
    params.MakeReady();
    for (const ParserTextureParam& param : record.textureParams)
        params.AddTextureParam(param.index, param.samplerIndex, param.name.c_str(), param.dimension, &idSet);
    for (const ParserBufferParam& param : record.bufferParams)
        params.AddBufferParam(param.index, param.name.c_str(), &idSet);

    // A variant with more textures than the device has image units is still returned, but its
    // program is marked unsupported. With 16 units, 17 textures set the mark and 16 do not.
    GpuProgram* gpu = variant->GetGpuProgram();
    if (gpu != nullptr &&
        static_cast<int>(record.textureParams.size()) > GetGraphicsCaps().maxTextureImageUnits)
        gpu->m_NotSupported = 1;
    return variant;
}

// The program is created with room for every record, but records that are skipped or cannot be
// built add nothing, so it may hold fewer variants than were parsed, or none.
Program* CreateProgram(const ParserProgram& parsed, int type, int32_t gpuProgramID, PropertyNameIDSet& idSet,
                       const ShaderBuildSource* shaderObject)
{
    Program* program = new Program(static_cast<int>(parsed.subPrograms.size()), type);
    program->gpuProgramID = gpuProgramID;
    const bool nativeShadows =
        RendererKind() == kGfxRendererUnsupported || GetGraphicsCaps().hasShadowSamplers;
    for (size_t i = 0; i < parsed.subPrograms.size(); ++i)
    {
        const ParsedSubProgram& record = *parsed.subPrograms[i];
        if (record.keywords.IsEnabled(kShadowsNativeKeyword) && !nativeShadows)
            continue;
        SubProgram* variant = CreateSubProgramFromParsed(record, idSet, shaderObject);
        if (variant == nullptr)
            continue;
        // Only record 0 gets its device program at once. The test is on the record's position, so
        // when record 0 is skipped no other variant takes its place here.
        if (i == 0)
            variant->CreateDeviceProgramNow();
        program->AddSubProgram(variant);
    }
    return program;
}

// Copies the parsed state value by value, keeping property references as references, and finalizes
// the result. Property IDs that must be tracked for the pass go into idSet.
void ConvertRenderState(const ParserState& parsed, ShaderState& state, PropertyNameIDSet& idSet)
{
    const ParserRenderState& from = parsed.state;
    state.culling = Convert(from.culling);
    state.offsetUnits = Convert(from.offsetUnits);
    state.offsetFactor = Convert(from.offsetFactor);
    state.srcBlend = Convert(from.srcBlend);
    state.destBlend = Convert(from.destBlend);
    state.srcBlendAlpha = Convert(from.srcBlendAlpha);
    state.destBlendAlpha = Convert(from.destBlendAlpha);
    state.colorMask = Convert(from.colorMask);
    state.alphaToMask = Convert(from.alphaToMask);
    state.blendOp = Convert(from.blendOp);
    state.blendOpAlpha = Convert(from.blendOpAlpha);
    state.zTest = Convert(from.zTest);
    state.zWrite = Convert(from.zWrite);
    state.stencilRef = Convert(from.stencilRef);
    state.stencilReadMask = Convert(from.stencilReadMask);
    state.stencilWriteMask = Convert(from.stencilWriteMask);
    // The row order is the layout of state.stencilOp: 0 for the common operations, 1 for front
    // faces, 2 for back faces. Each row holds compare, pass, fail and depth fail in that order.
    const ValueRef* faces[3] = {from.stencilOp, from.stencilOpFront, from.stencilOpBack};
    for (int face = 0; face < 3; ++face)
    {
        state.stencilOp[face][0] = Convert(faces[face][kStencilOpComp]);
        state.stencilOp[face][1] = Convert(faces[face][kStencilOpPass]);
        state.stencilOp[face][2] = Convert(faces[face][kStencilOpFail]);
        state.stencilOp[face][3] = Convert(faces[face][kStencilOpZFail]);
    }
    state.gpuProgramID = from.gpuProgramID;
    // A literal reference has id -1 and is not inserted. The upper bound also keeps out ids from
    // 0x40000000 on.
    if (from.stencilRef.id >= 0 && from.stencilRef.id < 0x40000000)
        InsertPropertyID(idSet, from.stencilRef.id);

    // A shadow caster pass whose offset is literally 1, 1 has it reset to 0, 0. Values that come
    // from properties are left alone, as is any other pair such as 1, 2.
    auto lightMode = parsed.tags.find(kShaderTagLightMode);
    if (lightMode != parsed.tags.end() && lightMode->second == kShaderTagShadowCaster &&
        state.offsetFactor.id == -1 && state.offsetFactor.val == 1.0f && state.offsetUnits.id == -1 &&
        state.offsetUnits.val == 1.0f)
    {
        state.offsetFactor.val = 0.0f;
        state.offsetUnits.val = 0.0f;
    }
    // Must follow the offset change above, so that the finalized state is based on the values that
    // will be used.
    state.Finalize();
}

// Returns null for a pass tagged Deferred when the device lacks deferred shading; this is decided
// before anything is allocated.
Pass* CreateNormalPass(const ParserPass& parsed, ShaderDependencies& dependencies,
                       const ShaderBuildSource* shaderObject)
{
    (void)dependencies;
    auto lightMode = parsed.state.tags.find(kShaderTagLightMode);
    if (!GetGraphicsCaps().deferredShading && lightMode != parsed.state.tags.end() &&
        lightMode->second == GetShaderTagID("Deferred"))
        return nullptr;

    Pass* pass = new Pass(kPassNormal);
    ConvertRenderState(parsed.state, pass->state, pass->propertyIDs);
    pass->tags = parsed.state.tags;
    pass->name = parsed.state.name;
    // A pass with fixed function lighting but no LightMode tag is treated as a vertex lit one. The
    // tag is added to the pass only; the parsed data stays unchanged.
    if (parsed.state.state.lighting && lightMode == parsed.state.tags.end())
        pass->tags[kShaderTagLightMode] = kShaderTagVertex;
    // Slot 0 is not visited. The slot number doubles as the program type given to CreateProgram.
    for (int slot = 1; slot < kParserProgramSlotCount; ++slot)
    {
        if (!parsed.programs[slot])
            continue;
        Program* program = CreateProgram(*parsed.programs[slot], slot, parsed.state.state.gpuProgramID,
                                         pass->propertyIDs, shaderObject);
        pass->state.SetProgram(slot, program);
        // Gives up the reference held since creation, now that the state has been given the
        // program. The pointer must not be used after this.
        program->Release();
    }
    // ConvertRenderState finalized the state before it had any programs, so it is done again with
    // them in place.
    pass->state.Finalize();
    return pass;
}

Pass* CreateGrabPass(const ParserGrabPass& parsed)
{
    Pass* pass = new Pass(kPassGrab);
    pass->name = parsed.name;
    pass->tags = parsed.tags;
    // Without a texture name, grabTextureID keeps the value the constructor gave it.
    if (!parsed.textureName.empty())
        pass->grabTextureID = PropertyID(parsed.textureName.c_str());
    return pass;
}

// Passes are added in the order they were declared. A normal pass the device cannot take is merely
// left out, but a use pass that adds nothing makes the whole subshader null.
SubShader* CreateSubShader(const ParserSubShader& parsed, ShaderDependencies& dependencies, int baked,
                           ShaderErrors& errors, const ShaderBuildSource* shaderObject)
{
    SubShader* subShader = ORVEX_NEW(SubShader, kMemShader)();
    for (const auto& base : parsed.passes)
    {
        switch (base->GetType())
        {
        case kParserPassNormal:
            if (Pass* pass =
                    CreateNormalPass(static_cast<const ParserPass&>(*base), dependencies, shaderObject))
                subShader->AddPass(pass);
            break;
        case kParserPassGrab:
            subShader->AddPass(CreateGrabPass(static_cast<const ParserGrabPass&>(*base)));
            break;
        case kParserPassUse:
        {
            bool addedNone = false;
            AddUsePass(static_cast<const ParserUsePass&>(*base), *subShader, dependencies, baked, errors,
                       addedNone);
            if (addedNone)
            {
                ORVEX_DELETE(subShader, kMemShader);
                return nullptr;
            }
            break;
        }
        default:
            break;
        }
    }
    subShader->tags = parsed.tags;
    subShader->lod = parsed.lod;
    return subShader;
}

// Builds the shader even when parts of it fail, so the result may have no subshaders;
// BuildRuntimeShaderFromText checks for that. The pointer returned is never null.
RuntimeShaderPtr CreateRuntimeShader(const ParserShader& parsed, ShaderDependencies& dependencies, int baked,
                                     ShaderErrors& errors, const ShaderBuildSource* shaderObject)
{
    // With bit 0 of baked clear, the list is collected afresh during this build. With it set, the
    // entries passed in by the caller are kept for the lookups.
    if ((baked & 1) == 0)
        dependencies.clear();
    RuntimeShaderPtr shader(ORVEX_NEW(RuntimeShader, kMemShader)());
    // A shader falling back to itself would lead nowhere, so the name is left unset and a warning
    // is added; the build goes on.
    if (parsed.fallbackName == parsed.name)
        errors.AddShaderError(
            FormatString("can't fallback to the same shader name '%s'", parsed.name.c_str()), 0, true);
    else
        shader->fallbackName = parsed.fallbackName;
    shader->customEditorName = parsed.customEditorName;
    shader->dependencies = parsed.dependencies;

    ShaderPropertySheet* sheet = ORVEX_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    shader->defaultProperties = sheet;
    for (const ParserProperty& property : parsed.properties)
    {
        int32_t id = PropertyID(property.name.c_str());
        const float* v = property.defaultValue;
        const bool gamma = (property.flags & kPropFlagGamma) != 0;
        switch (property.kind)
        {
        case kParserPropertyColor:
            // Colors pass true here whatever their flags say, while vectors and floats follow the
            // gamma flag of the property.
            sheet->SetVector(id, v[0], v[1], v[2], v[3], true);
            break;
        case kParserPropertyVector:
            sheet->SetVector(id, v[0], v[1], v[2], v[3], gamma);
            break;
        case kParserPropertyFloat:
        case kParserPropertyRange:
            sheet->SetFloat(id, gamma, v[0]);
            break;
        case kParserPropertyTexture:
        {
            TexEnv declared =
                MakeTextureDefault(property.defaultTextureName.c_str(), property.textureDimension);
            sheet->AddTextureProperty(id, &declared);
            break;
        }
        default:
            break;
        }
    }

    shader->ReserveSubShaders(parsed.subShaders.size());
    for (const auto& parsedSubShader : parsed.subShaders)
        if (SubShader* subShader =
                CreateSubShader(*parsedSubShader, dependencies, baked, errors, shaderObject))
            shader->subShaders.push_back(subShader);

    // Runs after the shader's own subshaders are in place, so those come before anything taken
    // from the fallback.
    shader->ResolveFallback(parsed, dependencies, (baked & 1) != 0);
    ResolveDependencies(*shader, dependencies, (baked & 1) != 0, errors);
    return shader;
}

// Returns null when parsing reports an error or no usable subshader results. outParsed is set
// before either check, so the caller has the parse result in both cases.
RuntimeShaderPtr BuildRuntimeShaderFromText(const char* text, size_t length, ShaderDependencies& dependencies,
                                            int baked, ParserShaderPtr& outParsed, ShaderErrors& errors,
                                            int rendererKind, const ShaderBuildSource* shaderObject)
{
    errors.Clear();
    outParsed = ParseShaderText(text, length, rendererKind, errors);
    if (!outParsed || errors.HasErrors())
        return nullptr;
    // Errors added during this step do not fail the build by themselves. If one subshader is
    // dropped for a bad use pass and another is built, the shader is still returned.
    RuntimeShaderPtr shader = CreateRuntimeShader(*outParsed, dependencies, baked, errors, shaderObject);
    if (!shader->subShaders.empty())
        return shader;
    // A shader that turns its fallback off expects to be unsupported on some devices, so it gets
    // no message. Otherwise the wording depends on whether the shader object is persistent; a null
    // object counts as persistent.
    if (!outParsed->fallbackOff)
    {
        const char* message =
            shaderObject == nullptr || shaderObject->IsShaderPersistent()
                ? "Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)"
                : "Shader is not supported. Are you creating a fixed function shader using "
                  "Material(string) constructor?";
        errors.AddShaderError(EngineString(message), -1, true);
    }
    return nullptr;
}
} // namespace Tintforge
