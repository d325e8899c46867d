/*
 * Keeps a list of shader variants without duplicates and, on request, applies the matching pass of
 * each so that its programs exist before real drawing needs them. Adding a variant or clearing the
 * list re-arms the warm-up, which otherwise runs once. The warm-up borrows the device's frame,
 * matrices and global pass context, and it puts the context's keywords back at the end.
 */
#include "Runtime/Shaders/Runtime/ShaderVariantCollection.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/GfxDevice/DeviceMatricesScope.h"
#include "Runtime/Gfx/VertexData/VertexData.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/Shader/Shader.h"

namespace
{
// Light modes a variant can name; higher pass types are skipped.
constexpr int32_t kHighestWarmUpPassType = 11;

// The fixed vertex format of warm-up geometry: position, normal, colour, two
// texture coordinates and tangent in one stream of 60 bytes.
constexpr uint32_t kWarmUpChannelMask = 159;
constexpr uint32_t kWarmUpStride = 60;
constexpr uint32_t kWarmUpVertexCount = 3;

// Offsets follow from the sizes before them: 12 + 12 + 4 + 8 + 8 bytes put the tangent at 44, and
// its 16 bytes end at 60, the stride. A change here must be matched in the stride and the channel
// mask.
VertexChannelsLayout WarmUpLayout()
{
    const uint8_t kFloat = static_cast<uint8_t>(ChannelFormat::Float32);
    const uint8_t kBytes = static_cast<uint8_t>(ChannelFormat::UNorm8);
    VertexChannelsLayout layout{};
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kFloat, 3};
    layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kFloat, 3};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 24, kBytes, 4};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 28, kFloat, 2};
    layout.channels[kShaderChannelTexCoord1] = ChannelInfo{0, 36, kFloat, 2};
    layout.channels[kShaderChannelTangent] = ChannelInfo{0, 44, kFloat, 4};
    return layout;
}

// The first pass of the first subshader within the level of detail that has
// passes and a pass of the light mode; null when none has.
Tintforge::Pass* FindWarmUpPass(const Tintforge::RuntimeShader& runtime, int32_t passType)
{
    const int maximumLOD = Tintforge::GetGlobalMaximumShaderLOD();
    for (const Tintforge::SubShader* subShader : runtime.subShaders)
    {
        // A subshader that lacks the light mode does not end the search, so the pass can come from
        // a later one.
        if (subShader == nullptr || subShader->lod > maximumLOD || subShader->GetPassCount() == 0)
            continue;
        for (int index = 0; index < subShader->GetPassCount(); ++index)
        {
            Tintforge::Pass* pass = subShader->GetPass(index);
            if (pass != nullptr && pass->GetLightMode() == passType)
                return pass;
        }
    }
    return nullptr;
}
} // namespace

ShaderVariantCollection::ShaderVariantCollection(MemoryLabel label, CreationMode mode)
    : NamedObject(label, mode)
{
}

ShaderVariantCollection::~ShaderVariantCollection() = default;

bool ShaderVariantCollection::AddVariant(Shader* shader, int32_t passType, const ShaderKeywordSet& keywords)
{
    if (shader == nullptr)
        return false;
    // Indexing creates an empty list for a new shader. The duplicate test cannot succeed on an
    // empty list, so a refused variant never leaves an empty entry behind.
    std::vector<Variant>& variants = m_Shaders[PPtr<Shader>(shader)];
    const Variant variant{keywords, passType};
    if (std::find(variants.begin(), variants.end(), variant) != variants.end())
        return false;
    variants.push_back(variant);
    // The next warm-up goes through the whole list again, not just the new variant.
    m_WarmedUp = false;
    return true;
}

bool ShaderVariantCollection::ContainsVariant(const Shader* shader, int32_t passType,
                                              const ShaderKeywordSet& keywords) const
{
    if (shader == nullptr)
        return false;
    // A lookup with find leaves the map unchanged, where indexing would insert an entry.
    auto found = m_Shaders.find(PPtr<Shader>(shader));
    if (found == m_Shaders.end())
        return false;
    const Variant variant{keywords, passType};
    return std::find(found->second.begin(), found->second.end(), variant) != found->second.end();
}

void ShaderVariantCollection::Clear()
{
    m_Shaders.clear();
    m_WarmedUp = false;
}

int ShaderVariantCollection::GetVariantCount() const
{
    size_t count = 0;
    for (const auto& entry : m_Shaders)
        count += entry.second.size();
    return static_cast<int>(count);
}

void ShaderVariantCollection::WarmUp()
{
    if (m_WarmedUp)
        return;
    // Set before the checks below, so a call with an empty list, no device or an invalid device
    // state also counts as done. AddVariant or Clear allows another run.
    m_WarmedUp = true;
    if (m_Shaders.empty() || !IsGfxDevice())
        return;

    GfxDevice& device = GetGfxDevice();
    bool beganFrame = false;
    // The caller may already be inside a frame. Only a frame begun here is ended here, including
    // on the early return for an invalid state.
    if (!device.IsInsideFrame())
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return;
        }
        beganFrame = true;
    }

    // One chunk of three zero vertices, drawn with every variant. The null
    // device draws nothing.
    DynamicVBOChunkHandle chunk;
    bool haveChunk = false;
    if (device.GetRenderer() != kGfxRendererUnsupported)
    {
        DynamicVBO& vbo = device.GetDynamicVBO();
        if (vbo.GetChunk(kWarmUpStride, kWarmUpVertexCount, 0, kPrimitiveTriangleStrip, chunk))
        {
            // All 180 bytes are zero, so the three corners share one position and the triangle
            // covers no pixels.
            std::memset(chunk.vertexPointer, 0, kWarmUpStride * kWarmUpVertexCount);
            vbo.ReleaseChunk(chunk, kWarmUpVertexCount, 0);
            haveChunk = true;
        }
    }

    {
        // The enclosing block makes the matrices scope end before the frame does.
        DeviceMatricesScope matrices(device);
        SetUnitOrthoProjection(false, device, -1.0f, 100.0f);
        ShaderPassContext& context = GlobalPassContext();
        // ApplyPass reads its keywords from this shared context, which each variant overwrites;
        // without the copy, later drawing would inherit the last variant's keywords.
        const ShaderKeywordSet savedKeywords = context.keywords;
        MeshVertexFormat* format =
            haveChunk ? GetMeshVertexFormatManager().GetMeshVertexFormat(WarmUpLayout()) : nullptr;

        for (const auto& [reference, variants] : m_Shaders)
        {
            // The map holds references by instance ID, so the object is looked up anew. The cast
            // gives null for a missing object or one of another class, and the shader is skipped.
            Shader* shader =
                dynamic_cast<Shader*>(static_cast<Object*>(DereferenceInstanceID(reference.GetInstanceID())));
            const Tintforge::RuntimeShader* runtime =
                shader != nullptr ? shader->GetRuntimeShader() : nullptr;
            if (runtime == nullptr)
                continue;
            for (const Variant& variant : variants)
            {
                if (variant.passType > kHighestWarmUpPassType)
                    continue;
                Tintforge::Pass* pass = FindWarmUpPass(*runtime, variant.passType);
                // Grab passes and unresolved use passes are left out.
                if (pass == nullptr || pass->GetType() != Tintforge::kPassNormal)
                    continue;
                context.keywords = variant.keywords;
                // The shader's default properties stand in for a material. The pass is applied
                // before the chunk is tested, so this step also runs when nothing can be drawn.
                const VertexChannelBindings* bindings =
                    pass->ApplyPass(0, runtime->defaultProperties, context, shader, 0);
                // This test also guards the vertex format below, which is null when there is no
                // chunk.
                if (!haveChunk || bindings == nullptr)
                    continue;
                // The declaration depends on the channels the selected vertex variant reads, so it
                // is fetched for each variant, while the geometry stays the same.
                VertexDeclaration* declaration =
                    format->GetVertexDeclaration(device, bindings->sourceMask, nullptr);
                device.GetDynamicVBO().DrawChunk(chunk, *bindings, kWarmUpChannelMask, declaration, nullptr);
            }
        }
        context.keywords = savedKeywords;
    }

    if (beganFrame)
        device.EndFrame();
}
