/*
 * Turns a shader asset's text into a runtime shader and answers questions about its subshaders,
 * shadow-caster pass and compiled programs. Until it has a runtime shader of its own, and whenever
 * a build fails, the object points at one default runtime shader that all shaders share and none
 * may destroy. Reading fills the text, the dependencies and the compiled-program blob; a parse
 * then consumes them, and RefreshSubShaderChoice picks the subshader and the shadow caster. Parses
 * can nest through dependencies, so the parse context, the dependency finder and the current
 * shader name are global state that has to be put back afterwards.
 */
#include "Runtime/Shaders/Shader/Shader.h"

#include <cstring>

#include "Runtime/Files/Archive/ArchiveCodecs.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Runtime/StringUtility.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/Scripting/LastSetPassRecord.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Shaders/PropertyLookup/ShaderPropertyLookup.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"

namespace
{
// The stored compiled-program bytes: a byte vector aligned to 4 after its data.
struct SubProgramBlobField
{
    // Points at the caller's array and does not own it, so a read fills that array directly.
    dynamic_array<uint8_t>* bytes;
};

// Called before a runtime shader is given up, so that the global record does not keep channel
// assignments from one of its passes. Records of other shaders are left alone.
void ClearLastSetPassOf(int32_t instanceID)
{
    LastSetPassRecord& record = GetLastSetPassRecord();
    if (record.shaderInstanceID == instanceID)
        record.channelAssignments = nullptr;
}

// Callers must first rule out the default runtime shader, which other shaders still use.
void DestroyRuntimeShader(Tintforge::RuntimeShader* shader)
{
    ORVEX_DELETE(shader, kMemShader);
}

// Allows parsing without a graphics device; the builder then gets kGfxRendererNone.
int CurrentRendererKind()
{
    return IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNone;
}
} // namespace

ORVEX_SERIALIZE_TYPE_NAME(SubProgramBlobField, "vector");

template <> struct SerializeTraits<SubProgramBlobField>
{
    template <class TransferFunction>
    static void Transfer(SubProgramBlobField& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(*data.bytes);
        transfer.Align();
    }
};

Shader::Shader(MemoryLabel label, CreationMode mode)
    : TextAsset(label, mode), m_RuntimeShader(nullptr), m_ShadowCasterPass(nullptr),
      m_ShadowCasterPassIndex(0), m_SubProgramBlob(kMemDynamicArray), m_Dependencies(label),
      m_ShaderIsBaked(false), m_NeedsParsing(false), m_Parsing(false)
{
    // The first shader constructed sets up the shared globals, so the default runtime shader
    // exists before it is used below.
    if (GetDefaultShaderRuntime() == nullptr)
        InitShaderGlobals();
    m_RuntimeShader = GetDefaultShaderRuntime();
    if (mode != kCreationModeProduceOnly)
        RefreshSubShaderChoice();
}

Shader::~Shader() = default;

// The record is cleared while the runtime shader still exists, and the base class cleans up last.
// The default runtime shader is left in place.
void Shader::CleanupBeforeDestroy()
{
    ClearLastSetPassOf(GetInstanceID());
    if (m_RuntimeShader != GetDefaultShaderRuntime())
    {
        DestroyRuntimeShader(m_RuntimeShader);
        m_RuntimeShader = nullptr;
    }
    TextAsset::CleanupBeforeDestroy();
}

// Loading alone does not trigger a parse: a new object points at the default runtime shader with
// m_NeedsParsing false, which ParseIfNeeded takes as done. PrepareForParse has to run before this.
void Shader::AwakeAfterLoad(int awakeMode)
{
    TextAsset::AwakeAfterLoad(awakeMode);
    ParseIfNeeded();
}

// Lets go of the default runtime shader so that the next ParseIfNeeded builds a real one. A shader
// that already has its own is not touched.
void Shader::PrepareForParse()
{
    if (m_RuntimeShader == GetDefaultShaderRuntime())
    {
        m_RuntimeShader = nullptr;
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        m_NeedsParsing = true;
    }
}

// Must run after every change of m_RuntimeShader to a newly built one, because the cached
// shadow-caster pass belongs to that runtime shader.
void Shader::RefreshSubShaderChoice()
{
    if (m_RuntimeShader == nullptr)
    {
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        return;
    }
    m_RuntimeShader->UpdateSubShaderChoice();
    m_ShadowCasterPass = FindShaderWideShadowCasterPass(m_RuntimeShader, m_ShadowCasterPassIndex);
}

namespace
{
// The shader whose text is being built: the builder's name lookups go to its
// dependency list. Parsing nests (a fallback is parsed while its user is), so
// each parse keeps the one it replaced.
struct ParseContext
{
    dynamic_array<PPtr<Shader>>* dependencies;
};
// Null outside a parse; during one it points at a local variable of the innermost Parse call.
ParseContext* s_ParseContext = nullptr;

// The flag tells "no such dependency" apart from a dependency that was found, whatever runtime
// shader that one returns.
const Tintforge::RuntimeShader* FindDependencyForBuilder(const char* name, bool baked, bool* found)
{
    *found = false;
    if (s_ParseContext == nullptr)
        return nullptr;
    Shader* shader = FindShaderDependency(name, *s_ParseContext->dependencies, baked);
    if (shader == nullptr)
        return nullptr;
    *found = true;
    return shader->GetRuntimeShader();
}
} // namespace

// Replaces the runtime shader with one built from the current script text. On return
// m_RuntimeShader is either the new one or the default, never null as long as the default exists.
// The subshader choice is left to the caller.
void Shader::Parse()
{
    // Cleared before the build, so EnsureParsed returns at once if a dependency leads back to this
    // shader.
    m_NeedsParsing = false;
    if (m_RuntimeShader != nullptr && m_RuntimeShader != GetDefaultShaderRuntime())
    {
        ClearLastSetPassOf(GetInstanceID());
        DestroyRuntimeShader(m_RuntimeShader);
    }
    m_RuntimeShader = nullptr;

    ParseContext context{&m_Dependencies};
    ParseContext* outerContext = s_ParseContext;
    // The previous finder is kept because an outer parse may still need it after this one ends.
    Tintforge::ShaderDependencyFinder outerFinder =
        Tintforge::SetShaderDependencyFinder(&FindDependencyForBuilder);
    s_ParseContext = &context;
    // A baked shader keeps the list it was loaded with, since its names are resolved from there;
    // otherwise entries from an earlier parse would linger.
    if (!m_ShaderIsBaked)
        m_Dependencies.clear();

    // The builder keeps its own record of the names it found.
    Tintforge::ShaderDependencies names;
    Tintforge::ShaderErrors errors;
    Tintforge::ParserShaderPtr parsed;
    const EngineString& script = GetScript();
    // While this is set, GetShaderName reads the global current name, as m_ParsedName still holds
    // the result of the previous parse.
    m_Parsing = true;
    Tintforge::RuntimeShaderPtr built =
        Tintforge::BuildRuntimeShaderFromText(script.c_str(), script.size(), names, m_ShaderIsBaked ? 1 : 0,
                                              parsed, errors, CurrentRendererKind(), this);
    parsed.reset();
    m_Parsing = false;
    // The context points at a local variable, so it must be replaced before this function returns.
    s_ParseContext = outerContext;
    Tintforge::SetShaderDependencyFinder(outerFinder);

    m_RuntimeShader = built.release();
    // Swapping with an empty array frees the memory, which clear need not do. From here
    // GetSubProgramBlobEntry fails for every index until another read fills the blob.
    dynamic_array<uint8_t>(kMemDynamicArray).swap(m_SubProgramBlob);
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    m_ParsedName = GetCurrentShaderName();
    // A failed build is not fatal: the shader falls back to the default, and IsSupported reports
    // false.
    if (m_RuntimeShader == nullptr)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Setting to default shader.\n", m_ParsedName.c_str());
        m_RuntimeShader = GetDefaultShaderRuntime();
    }
    // Parse and build errors are the builder's to report; the shader keeps none.
}

// A null runtime shader also calls for a parse, even if m_NeedsParsing is false.
void Shader::ParseIfNeeded()
{
    if (!m_NeedsParsing && m_RuntimeShader != nullptr)
        return;
    Parse();
    RefreshSubShaderChoice();
}

// Meant for use in the middle of another shader's build. The parse overwrites the global current
// name, which the outer shader goes on to use for GetShaderName and m_ParsedName, so the name is
// saved and put back.
void Shader::EnsureParsed()
{
    if (!m_NeedsParsing)
        return;
    EngineString outerName = GetCurrentShaderName();
    ParseIfNeeded();
    GetCurrentShaderName() = outerName;
}

// Sets m_NeedsParsing directly, because PrepareForParse does nothing for a shader that already has
// its own runtime shader. Returns false when the new text ended up on the default.
bool Shader::SetScriptText(const EngineString& text)
{
    TextAsset::SetScriptTextRaw(text, false);
    m_NeedsParsing = true;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    ParseIfNeeded();
    return m_RuntimeShader != GetDefaultShaderRuntime();
}

// The pointer refers to a string that the next parse changes, so copy the text to keep it.
const char* Shader::GetShaderName() const
{
    return m_Parsing ? GetCurrentShaderName().c_str() : m_ParsedName.c_str();
}

bool Shader::IsSupported() const
{
    return m_RuntimeShader != GetDefaultShaderRuntime() && m_RuntimeShader != nullptr;
}

int Shader::GetActiveSubShaderIndex() const
{
    return m_RuntimeShader != nullptr ? m_RuntimeShader->GetActiveSubShaderIndex() : 0;
}

// The chosen subshader's own shadow caster goes first, then the shader-wide one. That one may sit
// in another subshader, and passIndex then counts there: if only subshader 0 has a caster, at
// index 2, a call for subshader 1 returns that pass with passIndex 2.
Tintforge::Pass* Shader::GetShadowCasterPassToUse(int subShaderIndex, int& passIndex) const
{
    passIndex = 0;
    if (m_RuntimeShader == nullptr || subShaderIndex < 0 ||
        subShaderIndex >= static_cast<int>(m_RuntimeShader->subShaders.size()))
        return nullptr;
    const Tintforge::SubShader& subShader = *m_RuntimeShader->subShaders[subShaderIndex];
    // Opting out of shadows also blocks the shader-wide pass.
    if (!subShader.castsShadows)
        return nullptr;
    if (subShader.shadowCasterPass >= 0 && subShader.shadowCasterPass < subShader.GetPassCount())
    {
        passIndex = subShader.shadowCasterPass;
        return subShader.GetPass(passIndex);
    }
    passIndex = m_ShadowCasterPassIndex;
    return m_ShadowCasterPass;
}

// Looks at all subshaders, not just the active one, and returns the first match.
int Shader::FindSubShaderWithTag(int32_t tagNameID, int32_t tagValueID) const
{
    if (m_RuntimeShader == nullptr)
        return -1;
    for (size_t i = 0; i < m_RuntimeShader->subShaders.size(); ++i)
    {
        const Tintforge::ShaderTagMap& tags = m_RuntimeShader->subShaders[i]->tags;
        auto tag = tags.find(tagNameID);
        if (tag != tags.end() && tag->second == tagValueID)
            return static_cast<int>(i);
    }
    return -1;
}

// Mode 1 disables batching outright; mode 2 does so only while an LOD fade is under way, that is,
// for a nonzero lodFade.
bool Shader::IsBatchingDisabled(float lodFade) const
{
    if (m_RuntimeShader == nullptr)
        return false;
    switch (m_RuntimeShader->GetBatchingMode())
    {
    case 1:
        return true;
    case 2:
        return lodFade != 0.0f;
    default:
        return false;
    }
}

// The blob starts with a 32-bit entry count, followed by one 8-byte row per entry: offset from the
// blob's start, then size. On failure data is null and size 0. A returned pointer leads into
// m_SubProgramBlob and is valid only until that array changes, at the latest at the end of Parse.
bool Shader::GetSubProgramBlobEntry(int32_t index, const uint8_t** data, size_t* size) const
{
    *data = nullptr;
    *size = 0;
    const size_t blobSize = m_SubProgramBlob.size();
    if (blobSize < 4 || index < 0)
        return false;
    const uint8_t* blob = m_SubProgramBlob.data();
    // Puts the word together from bytes, lowest first, so the result does not depend on the
    // machine's byte order or alignment.
    auto readWord = [blob](size_t offset)
    {
        return uint32_t(blob[offset]) | uint32_t(blob[offset + 1]) << 8 | uint32_t(blob[offset + 2]) << 16 |
               uint32_t(blob[offset + 3]) << 24;
    };
    const uint32_t count = readWord(0);
    if (static_cast<uint32_t>(index) >= count)
        return false;
    // The entry's row of the offset table must lie inside the blob, and so must its bytes.
    const uint64_t row = 4 + 8 * uint64_t(index);
    // Index 2 has its row at 4 + 16 = 20, so the blob needs at least 28 bytes.
    if (row + 8 > blobSize)
        return false;
    const uint64_t offset = readWord(static_cast<size_t>(row));
    const uint64_t entrySize = readWord(static_cast<size_t>(row + 4));
    // The offset is tested first, so the subtraction cannot wrap below zero.
    if (offset > blobSize || entrySize > blobSize - offset)
        return false;
    *data = blob + offset;
    *size = static_cast<size_t>(entrySize);
    return true;
}

// Reads the stated size, then the stored bytes, and unpacks them as LZ4HC. If either is empty or
// zero, the blob stays empty without an error. Bad data is reported but does not stop the load.
template <class TransferFunction> void Shader::ReadBlob(TransferFunction& transfer)
{
    uint32_t decompressedSize = 0;
    transfer.Transfer(decompressedSize, "decompressedSize");
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    SubProgramBlobField field{&stored};
    transfer.Transfer(field, "m_SubProgramBlob");

    m_SubProgramBlob.clear();
    if (!stored.empty() && decompressedSize != 0)
    {
        IDecompressor* decompressor = CreateArchiveDecompressor(kCompressionLz4HC, kMemTempAlloc);
        bool decoded = false;
        if (decompressor != nullptr)
        {
            // The room grows only as far as the stored bytes can expand, so a
            // lying size cannot make a large allocation.
            decoded = decompressor->DecompressGrowing(stored.data(), static_cast<uint32_t>(stored.size()),
                                                      decompressedSize, m_SubProgramBlob);
            ORVEX_DELETE(decompressor, kMemTempAlloc);
        }
        // Output of the wrong length is rejected as well: 4000 bytes decoded against a stated 4096
        // discards everything. A missing decompressor also ends up here.
        if (!decoded || m_SubProgramBlob.size() != decompressedSize)
        {
            ErrorStringObject(
                FormatString("Shader '%s': compiled program data does not decode to its stated size "
                             "(%u bytes); the shader is loaded without compiled programs.",
                             m_Name.c_str(), decompressedSize)
                    .c_str(),
                GetInstanceID());
            dynamic_array<uint8_t>(kMemDynamicArray).swap(m_SubProgramBlob);
        }
    }
}

// Both branches must go through the same fields in the same order, or written data could not be
// read back.
template <class TransferFunction> void Shader::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsReading)
    {
        ReadBlob(transfer);
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
        transfer.Align();
    }
    else
    {
        // A written shader carries no compiled programs and resolves names
        // among the dependencies written with it.
        uint32_t decompressedSize = 0;
        transfer.Transfer(decompressedSize, "decompressedSize");
        dynamic_array<uint8_t> none(kMemTempAlloc);
        SubProgramBlobField field{&none};
        transfer.Transfer(field, "m_SubProgramBlob");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        // Written as true whatever the member holds, so that a later Parse keeps the dependency
        // list instead of clearing it.
        bool baked = true;
        transfer.Transfer(baked, "m_ShaderIsBaked");
        transfer.Align();
    }
}

// The base class data comes first in the stream here and in the read overrides, so the two calls
// cannot be swapped.
void Shader::TransferWrite(StreamWrite& transfer)
{
    TextAsset::TransferWrite(transfer);
    Transfer(transfer);
}
void Shader::TransferRead(StreamRead& transfer)
{
    TextAsset::TransferRead(transfer);
    Transfer(transfer);
}
// Visits just the dependencies, the only object references among the fields this class adds; the
// blob and the flag need no remapping.
void Shader::TransferRemap(PPtrRemap& transfer)
{
    TextAsset::TransferRemap(transfer);
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}
void Shader::TransferTypeTree(TypeTreeBuild& transfer)
{
    TextAsset::TransferTypeTree(transfer);
    Transfer(transfer);
}
void Shader::TransferSwappedRead(SwappedStreamRead& transfer)
{
    TextAsset::TransferSwappedRead(transfer);
    Transfer(transfer);
}
void Shader::TransferConvertingRead(ConvertingRead& transfer)
{
    TextAsset::TransferConvertingRead(transfer);
    Transfer(transfer);
}

// Gives up the shader's own runtime shader but leaves the script and m_NeedsParsing as they are,
// so this does not by itself cause a new parse.
void Shader::SwitchToDefaultRuntime()
{
    ClearLastSetPassOf(GetInstanceID());
    if (m_RuntimeShader != GetDefaultShaderRuntime())
        DestroyRuntimeShader(m_RuntimeShader);
    m_RuntimeShader = GetDefaultShaderRuntime();
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

void Shader::RegisterClass()
{
    RegisterBaseClassIfNeeded(TextAsset::kClassID);
    RegisterObjectClass(kClassID, TextAsset::kClassID, "Shader", sizeof(Shader),
                        &ProduceObjectOfClass<Shader>, false);
}

// Searches every subshader in order, whether or not it is active or casts shadows. passIndex
// counts within the subshader that holds the pass. It is 0 both for a first pass and for no match,
// so test the returned pointer.
Tintforge::Pass* FindShaderWideShadowCasterPass(const Tintforge::RuntimeShader* runtimeShader, int& passIndex)
{
    passIndex = 0;
    if (runtimeShader == nullptr)
        return nullptr;
    for (const Tintforge::SubShader* subShader : runtimeShader->subShaders)
    {
        for (int i = 0; i < subShader->GetPassCount(); ++i)
        {
            Tintforge::Pass* pass = subShader->GetPass(i);
            auto lightMode = pass->tags.find(Tintforge::kShaderTagLightMode);
            if (lightMode != pass->tags.end() &&
                CompareStringNoCase(GetShaderTagName(lightMode->second), "SHADOWCASTER") == 0)
            {
                passIndex = i;
                return pass;
            }
        }
    }
    return nullptr;
}
