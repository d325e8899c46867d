#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet/ShaderPropertySheet.h"

namespace
{
int32_t s_DefaultTextures[6] = {0, 0, 0, 0, 0, 0};

bool IsOrdinaryID(int32_t id)
{
    return id != -1 && !IsBuiltinPropertyID(id);
}

void InsertName(PropertyNameIDSet* names, int32_t id)
{
    if (names == nullptr || !IsOrdinaryID(id))
        return;
    auto at = std::lower_bound(names->begin(), names->end(), id);
    if (at == names->end() || *at != id)
        names->insert(at, id);
}

int32_t RegisterName(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Appends `size` bytes to the buffer, growing it to at least twice its
// capacity, and answers where they start.
uint8_t* Append(dynamic_array<uint8_t>& buffer, size_t size)
{
    size_t at = buffer.size();
    size_t needed = at + size;
    if (needed > buffer.capacity())
        buffer.reserve(std::max(needed, buffer.capacity() * 2));
    buffer.resize_uninitialized(needed);
    return buffer.data() + at;
}

void AppendInt(dynamic_array<uint8_t>& buffer, int32_t value)
{
    std::memcpy(Append(buffer, 4), &value, 4);
}

enum ValueSource
{
    kSourceMaterial = 0,
    kSourceGlobal = 1,
    kSourceBuiltin = 2,
    kSourceUninitialized = 3,
    kSourceMissing = 4,
};

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct ValueLookup
{
    const ShaderPropertySheet* material;
    const ShaderPropertySheet* global;
    const BuiltinShaderParamValues& builtins;

    // Fills the 16 or 64 value bytes of `param` at `out`; answers the source
    // and, for global and builtin values, their offset or index.
    ValueSource Find(const GpuProgramValueParam& param, uint8_t* out, int32_t& sourceOffset) const
    {
        bool wide = param.isMatrix != 0 || param.arraySize > 1;
        size_t size = wide ? 64 : 16;
        std::memset(out, 0, size);
        int32_t id = param.nameID;
        if (id == -1)
        {
            sourceOffset = -1;
            return kSourceUninitialized;
        }
        if (IsBuiltinPropertyID(id))
        {
            uint32_t kind = static_cast<uint32_t>(id) & kBuiltinPropertyMask;
            int index = static_cast<int>(static_cast<uint32_t>(id) & ~kBuiltinPropertyMask);
            sourceOffset = index;
            if (kind == kBuiltinMatrixPropertyFlag && index < kBuiltinMatrixParamCount)
            {
                std::memcpy(out, builtins.matrices[index].m_Data, std::min<size_t>(size, 64));
                return kSourceBuiltin;
            }
            if (kind == kBuiltinVectorPropertyFlag && index < kBuiltinVectorParamCount)
            {
                // Arrays of builtin vectors are consecutive entries.
                int count = wide ? std::min(4, kBuiltinVectorParamCount - index) : 1;
                std::memcpy(out, &builtins.vectors[index], 16 * static_cast<size_t>(count));
                if (param.columnCount == 1 && !wide)
                    std::memset(out + 4, 0, 12);
                return kSourceBuiltin;
            }
            sourceOffset = -1;
            return kSourceMissing;
        }
        ShaderPropertyKind kind = param.isMatrix != 0 ? kShaderPropMatrix
                                  : param.columnCount == 1 && param.arraySize <= 1 ? kShaderPropFloat
                                                                                   : kShaderPropVector;
        size_t valueSize = kind == kShaderPropMatrix ? 64 : kind == kShaderPropFloat ? 4 : 16;
        if (material != nullptr)
        {
            int offset = material->FindOffset(kind, id);
            if (offset >= 0)
            {
                std::memcpy(out, material->GetValue(offset), valueSize);
                sourceOffset = offset;
                return kSourceMaterial;
            }
        }
        if (global != nullptr)
        {
            int offset = global->FindOffset(kind, id);
            if (offset >= 0)
            {
                std::memcpy(out, global->GetValue(offset), valueSize);
                sourceOffset = offset;
                return kSourceGlobal;
            }
        }
        if (kind == kShaderPropMatrix)
            std::memcpy(out, kIdentity, 64);
        sourceOffset = -1;
        return kSourceMissing;
    }

    bool TextureFrom(const ShaderPropertySheet* sheet, const GpuProgramTextureParam& param, int32_t& textureID,
                     int32_t& offset) const
    {
        if (sheet == nullptr)
            return false;
        offset = sheet->FindTextureOffset(param.nameID);
        if (offset < 0)
            return false;
        TexEnv entry;
        std::memcpy(&entry, sheet->GetValue(offset), sizeof(entry));
        if (entry.textureID == 0 && IsBuiltinPropertyID(entry.defaultTexture) &&
            (static_cast<uint32_t>(entry.defaultTexture) & kBuiltinPropertyMask) == kBuiltinTexturePropertyFlag)
        {
            int index = static_cast<int>(static_cast<uint32_t>(entry.defaultTexture) & ~kBuiltinPropertyMask);
            if (index < kBuiltinTexParamCount)
            {
                textureID = builtins.textures[index].textureID;
                return true;
            }
        }
        if (entry.textureID == 0 || (entry.dimension != param.dimension && param.dimension != 5))
            return false;
        textureID = entry.textureID;
        return true;
    }
};

void WriteValueParams(const dynamic_array<GpuProgramValueParam>& params, const ValueLookup& lookup,
                      dynamic_array<uint8_t>& buffer, size_t baseOffset, GpuProgramParamPatches* patches,
                      const ShaderPropertySheet* only)
{
    uint8_t value[64];
    for (size_t position = 0; position < params.size(); ++position)
    {
        const GpuProgramValueParam& param = params[position];
        int32_t sourceOffset = -1;
        ValueSource source = lookup.Find(param, value, sourceOffset);
        if (only != nullptr && source != kSourceMaterial)
            continue;
        size_t size = param.isMatrix != 0 || param.arraySize > 1 ? 64 : 16;
        AppendInt(buffer, static_cast<int32_t>(position));
        size_t destination = buffer.size();
        std::memcpy(Append(buffer, size), value, size);
        if (patches != nullptr && (source == kSourceGlobal || source == kSourceBuiltin || source == kSourceMissing))
        {
            auto& list = param.isMatrix != 0 ? patches->matrices
                         : param.columnCount == 1 && param.arraySize <= 1 ? patches->floats
                                                                          : patches->vectors;
            list.push_back(GpuProgramParamPatch{source == kSourceMissing ? -1 : sourceOffset, param.nameID,
                                                static_cast<int64_t>(destination + baseOffset), 0, 0});
        }
    }
    AppendInt(buffer, -1);
}
} // namespace

GpuProgramParamTable::GpuProgramParamTable()
    : m_ValueParams(kMemDynamicArray), m_Keys(kMemDynamicArray), m_BufferParams(kMemDynamicArray),
      m_ExtraEntries(kMemDynamicArray)
{
    for (BuiltinMatrixSlot& slot : m_MatrixSlots)
        slot = BuiltinMatrixSlot{-1, 0, 0, 0};
}

dynamic_array<GpuProgramValueParam>& GpuProgramParamTable::ListFor(int constantBuffer)
{
    if (constantBuffer < 0 || static_cast<size_t>(constantBuffer) >= m_ConstantBuffers.size())
        return m_ValueParams;
    return m_ConstantBuffers[static_cast<size_t>(constantBuffer)].params;
}

void GpuProgramParamTable::AddValueParam(const GpuProgramValueParam& param, int constantBuffer,
                                         PropertyNameIDSet* names)
{
    ListFor(constantBuffer).push_back(param);
    m_State = kDirty;
    InsertName(names, param.nameID);
}

void GpuProgramParamTable::AddVectorParam(int index, int dataType, int columnCount, const char* name,
                                          int constantBuffer, PropertyNameIDSet* names, int arraySize)
{
    GpuProgramValueParam param{RegisterName(name), index, arraySize, dataType, 1, static_cast<uint8_t>(columnCount),
                               0};
    AddValueParam(param, constantBuffer, names);
}

void GpuProgramParamTable::AddMatrixParam(int index, int dataType, const char* name, int rowCount,
                                          int columnCount, int constantBuffer, PropertyNameIDSet* names)
{
    int constantBufferInfo = 0;
    if (constantBuffer >= 0 && static_cast<size_t>(constantBuffer) < m_ConstantBuffers.size())
    {
        const GpuProgramConstantBuffer& buffer = m_ConstantBuffers[static_cast<size_t>(constantBuffer)];
        constantBufferInfo = buffer.nameID | (buffer.size << 16);
    }
    if (SetBuiltinMatrixSlot(m_MatrixSlots, name, index, static_cast<int16_t>(rowCount),
                             static_cast<int16_t>(columnCount), constantBufferInfo))
        return;
    GpuProgramValueParam param{RegisterName(name), index, 1, dataType, static_cast<uint8_t>(rowCount),
                               static_cast<uint8_t>(columnCount), 1};
    AddValueParam(param, constantBuffer, names);
}

void GpuProgramParamTable::AddTextureParam(int index, int samplerIndex, const char* name, int dimension,
                                           PropertyNameIDSet* names)
{
    int32_t id = RegisterName(name);
    m_TextureParams.push_back(GpuProgramTextureParam{id, index, samplerIndex, dimension});
    m_State = kDirty;
    InsertName(names, id);
}

bool GpuProgramParamTable::AddBufferParam(int index, const char* name, PropertyNameIDSet* names, int value1,
                                          int value2)
{
    int renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNone;
    bool byIndex = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
                   renderer == kGfxRendererOpenGLCore;
    if (byIndex && (index < 0 || index > kMaxBufferIndex))
    {
        EngineString message = FormatString("GPU program buffer '%s' has index %d, above the limit of %d",
                                            name != nullptr ? name : "", index, kMaxBufferIndex);
        ErrorString(message.c_str());
        return false;
    }
    int32_t id = RegisterName(name);
    GpuProgramBufferParam param{id, index, value1, value2};
    if (byIndex)
    {
        while (m_BufferParams.size() < static_cast<size_t>(index) + 1)
            m_BufferParams.push_back(GpuProgramBufferParam{-1, -1, -1, -1});
        m_BufferParams[static_cast<size_t>(index)] = param;
    }
    else
        m_BufferParams.push_back(param);
    InsertName(names, id);
    return true;
}

int GpuProgramParamTable::AddConstantBuffer(const char* name, int size, int bindPoint)
{
    GpuProgramConstantBuffer buffer;
    buffer.nameID = RegisterName(name);
    buffer.size = (size + 15) & ~15;
    buffer.bindPoint = bindPoint;
    m_ConstantBuffers.push_back(std::move(buffer));
    m_State = kDirty;
    return static_cast<int>(m_ConstantBuffers.size()) - 1;
}

void GpuProgramParamTable::MakeReady()
{
    if (m_State != kDirty)
    {
        m_State = kReady;
        return;
    }
    m_Keys.clear();
    auto byName = [](const GpuProgramValueParam& a, const GpuProgramValueParam& b) { return a.nameID < b.nameID; };
    auto addKeys = [this](const dynamic_array<GpuProgramValueParam>& params, uint16_t list) {
        for (size_t position = 0; position < params.size(); ++position)
            m_Keys.push_back(static_cast<uint32_t>(params[position].nameID) | uint64_t(list) << 32 |
                             uint64_t(position) << 48);
    };
    std::sort(m_ValueParams.begin(), m_ValueParams.end(), byName);
    addKeys(m_ValueParams, kOwnListIndex);
    for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
    {
        std::sort(m_ConstantBuffers[i].params.begin(), m_ConstantBuffers[i].params.end(), byName);
        addKeys(m_ConstantBuffers[i].params, static_cast<uint16_t>(i));
    }
    std::sort(m_Keys.begin(), m_Keys.end(),
              [](uint64_t a, uint64_t b) { return KeyNameID(a) < KeyNameID(b); });
    m_State = kReady;
}

void GpuProgramParamTable::PrepareValues(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                         const BuiltinShaderParamValues& builtins, dynamic_array<uint8_t>& buffer,
                                         size_t baseOffset, GpuProgramParamPatches* patches, bool* missingTexture)
{
    MakeReadyIfDirty();
    ValueLookup lookup{material, global, builtins};
    WriteValueParams(m_ValueParams, lookup, buffer, baseOffset, patches, nullptr);
    for (const GpuProgramConstantBuffer& constantBuffer : m_ConstantBuffers)
        WriteValueParams(constantBuffer.params, lookup, buffer, baseOffset, patches, nullptr);

    AppendInt(buffer, static_cast<int32_t>(m_TextureParams.size()));
    for (const GpuProgramTextureParam& param : m_TextureParams)
    {
        int32_t textureID = 0;
        int32_t offset = -1;
        ValueSource source = kSourceMissing;
        if (IsBuiltinPropertyID(param.nameID) && param.nameID != -1)
        {
            int index = static_cast<int>(static_cast<uint32_t>(param.nameID) & ~kBuiltinPropertyMask);
            if ((static_cast<uint32_t>(param.nameID) & kBuiltinPropertyMask) == kBuiltinTexturePropertyFlag &&
                index < kBuiltinTexParamCount)
            {
                textureID = builtins.textures[index].textureID;
                offset = index;
                source = kSourceBuiltin;
            }
        }
        else if (lookup.TextureFrom(material, param, textureID, offset))
            source = kSourceMaterial;
        else if (lookup.TextureFrom(global, param, textureID, offset))
            source = kSourceGlobal;
        if (source == kSourceMissing)
        {
            textureID = GetDefaultTextureIDForDimension(param.dimension);
            if (missingTexture != nullptr)
                *missingTexture = true;
        }
        size_t destination = buffer.size();
        GfxTextureBinding binding{param.index, param.samplerIndex, textureID};
        std::memcpy(Append(buffer, sizeof(binding)), &binding, sizeof(binding));
        if (patches != nullptr && (source == kSourceGlobal || source == kSourceBuiltin))
            patches->textures.push_back(GpuProgramParamPatch{
                offset, source == kSourceBuiltin ? static_cast<int32_t>(offset | kBuiltinTexturePropertyFlag)
                                                 : param.nameID,
                static_cast<int64_t>(destination + baseOffset), param.index, param.samplerIndex});
    }

    for (size_t position = 0; position < m_BufferParams.size(); ++position)
    {
        const GpuProgramBufferParam& param = m_BufferParams[position];
        int32_t value = 0;
        int offset = material != nullptr ? material->FindBufferOffset(param.nameID) : -1;
        const ShaderPropertySheet* sheet = material;
        if (offset < 0 && global != nullptr)
        {
            offset = global->FindBufferOffset(param.nameID);
            sheet = global;
        }
        if (offset >= 0)
            std::memcpy(&value, sheet->GetValue(offset), 4);
        AppendInt(buffer, static_cast<int32_t>(position));
        size_t destination = buffer.size();
        AppendInt(buffer, value);
        if (patches != nullptr && (offset < 0 || sheet == global))
            patches->buffers.push_back(
                GpuProgramParamPatch{offset, param.nameID, static_cast<int64_t>(destination + baseOffset), 0, 0});
    }
    AppendInt(buffer, -1);
}

void GpuProgramParamTable::PrepareValues(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                         dynamic_array<uint8_t>& buffer, size_t baseOffset,
                                         GpuProgramParamPatches* patches, bool* missingTexture)
{
    static const BuiltinShaderParamValues s_NoDevice;
    const BuiltinShaderParamValues& builtins = IsGfxDevice() ? GetGfxDevice().GetBuiltinParamValues() : s_NoDevice;
    PrepareValues(material, global, builtins, buffer, baseOffset, patches, missingTexture);
}

void GpuProgramParamTable::PrepareValuesFromSheet(const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& buffer)
{
    MakeReadyIfDirty();
    static const BuiltinShaderParamValues s_Unused;
    ValueLookup lookup{&sheet, nullptr, s_Unused};
    WriteValueParams(m_ValueParams, lookup, buffer, 0, nullptr, &sheet);
    for (const GpuProgramConstantBuffer& constantBuffer : m_ConstantBuffers)
        WriteValueParams(constantBuffer.params, lookup, buffer, 0, nullptr, &sheet);

    size_t countAt = buffer.size();
    AppendInt(buffer, 0);
    int32_t count = 0;
    for (const GpuProgramTextureParam& param : m_TextureParams)
    {
        int32_t textureID = 0;
        int32_t offset = -1;
        if (IsBuiltinPropertyID(param.nameID) || !lookup.TextureFrom(&sheet, param, textureID, offset))
            continue;
        GfxTextureBinding binding{param.index, param.samplerIndex, textureID};
        std::memcpy(Append(buffer, sizeof(binding)), &binding, sizeof(binding));
        ++count;
    }
    std::memcpy(buffer.data() + countAt, &count, 4);
    AppendInt(buffer, -1);
}

const uint8_t* ApplyTextureBindings(const uint8_t* position, GfxDevice& device, int shaderStage,
                                    const GpuProgramParamTable&)
{
    int32_t count;
    std::memcpy(&count, position, 4);
    position += 4;
    if (count <= 0)
        return position;
    device.SetTextures(shaderStage, count, reinterpret_cast<const GfxTextureBinding*>(position));
    return position + static_cast<size_t>(count) * sizeof(GfxTextureBinding);
}

bool IsArrayParameterName(const char* name, size_t length, int arraySize, bool* isArrayName)
{
    bool endsInZero = length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    if (isArrayName != nullptr)
        *isArrayName = endsInZero;
    return endsInZero || arraySize > 1;
}

EngineString ExtractDefineSection(const char* symbol, const EngineString& source, EngineString* remainder)
{
    EngineString result;
    EngineString directive("#ifdef ");
    directive += symbol;
    std::string_view text(source.c_str(), source.size());
    // Removed ranges [start, end) of the source, in order.
    std::vector<std::pair<size_t, size_t>> removed;
    size_t from = 0;
    while (true)
    {
        size_t at = text.find(std::string_view(directive.c_str(), directive.size()), from);
        if (at == std::string_view::npos)
            break;
        size_t bodyStart = at + directive.size();
        if (bodyStart < text.size())
        {
            char next = text[bodyStart];
            if (next != ' ' && !(next >= 9 && next <= 13))
            {
                from = at + 1;
                continue;
            }
        }
        else
        {
            from = at + 1;
            continue;
        }
        int depth = 1;
        size_t scan = bodyStart;
        size_t endif = std::string_view::npos;
        while (depth > 0)
        {
            size_t nextEndif = text.find("#endif", scan);
            if (nextEndif == std::string_view::npos)
                break;
            size_t nextIf = text.find("#if", scan);
            if (nextIf != std::string_view::npos && nextIf < nextEndif)
            {
                ++depth;
                scan = nextIf + 3;
                continue;
            }
            --depth;
            scan = nextEndif + 6;
            if (depth == 0)
                endif = nextEndif;
        }
        if (endif == std::string_view::npos)
            break;
        result.append(text.data() + bodyStart, endif - bodyStart);
        size_t end = std::min(text.size(), endif + 6 + 1);
        removed.emplace_back(at, end);
        from = endif + 6;
    }
    if (remainder != nullptr)
    {
        remainder->clear();
        size_t kept = 0;
        for (const auto& [start, end] : removed)
        {
            remainder->append(text.data() + kept, start - kept);
            kept = end;
        }
        remainder->append(text.data() + kept, text.size() - kept);
    }
    return result;
}

int32_t GetDefaultTextureIDForDimension(int dimension)
{
    return dimension >= 0 && dimension < 6 ? s_DefaultTextures[dimension] : 0;
}

void SetDefaultTextureIDForDimension(int dimension, int32_t textureID)
{
    if (dimension >= 0 && dimension < 6)
        s_DefaultTextures[dimension] = textureID;
}
