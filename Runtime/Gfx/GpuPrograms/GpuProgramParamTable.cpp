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
    // Copies of fixed sizes compile to a few vector moves.
    static void Put(uint8_t* out, const void* value, ShaderPropertyKind kind, bool wide)
    {
        if (kind == kShaderPropMatrix)
        {
            std::memcpy(out, value, 64);
            return;
        }
        if (kind == kShaderPropFloat)
        {
            std::memset(out, 0, 16);
            std::memcpy(out, value, 4);
        }
        else
            std::memcpy(out, value, 16);
        if (wide)
            std::memset(out + 16, 0, 48);
    }

    ValueSource Find(const GpuProgramValueParam& param, uint8_t* out, int32_t& sourceOffset) const
    {
        bool wide = param.isMatrix != 0 || param.arraySize > 1;
        int32_t id = param.nameID;
        sourceOffset = -1;
        if (id == -1)
        {
            std::memset(out, 0, 16);
            if (wide)
                std::memset(out + 16, 0, 48);
            return kSourceUninitialized;
        }
        if (IsBuiltinPropertyID(id))
        {
            uint32_t kind = static_cast<uint32_t>(id) & kBuiltinPropertyMask;
            int index = static_cast<int>(static_cast<uint32_t>(id) & ~kBuiltinPropertyMask);
            if (kind == kBuiltinMatrixPropertyFlag && index < kBuiltinMatrixParamCount)
            {
                sourceOffset = index;
                if (wide)
                    std::memcpy(out, builtins.matrices[index].m_Data, 64);
                else
                    std::memcpy(out, builtins.matrices[index].m_Data, 16);
                return kSourceBuiltin;
            }
            if (kind == kBuiltinVectorPropertyFlag && index < kBuiltinVectorParamCount)
            {
                sourceOffset = index;
                if (!wide)
                {
                    Put(out, &builtins.vectors[index], param.columnCount == 1 ? kShaderPropFloat : kShaderPropVector,
                        false);
                    return kSourceBuiltin;
                }
                // Arrays of builtin vectors are consecutive entries.
                std::memset(out, 0, 64);
                int count = std::min(4, kBuiltinVectorParamCount - index);
                std::memcpy(out, &builtins.vectors[index], 16 * static_cast<size_t>(count));
                return kSourceBuiltin;
            }
            std::memset(out, 0, 16);
            if (wide)
                std::memset(out + 16, 0, 48);
            return kSourceMissing;
        }
        ShaderPropertyKind kind = param.isMatrix != 0 ? kShaderPropMatrix
                                  : param.columnCount == 1 && param.arraySize <= 1 ? kShaderPropFloat
                                                                                   : kShaderPropVector;
        if (material != nullptr)
        {
            int offset = material->FindOffset(kind, id);
            if (offset >= 0)
            {
                Put(out, material->GetValue(offset), kind, wide);
                sourceOffset = offset;
                return kSourceMaterial;
            }
        }
        if (global != nullptr)
        {
            int offset = global->FindOffset(kind, id);
            if (offset >= 0)
            {
                Put(out, global->GetValue(offset), kind, wide);
                sourceOffset = offset;
                return kSourceGlobal;
            }
        }
        static const float kZero[4] = {0, 0, 0, 0};
        Put(out, kind == kShaderPropMatrix ? static_cast<const void*>(kIdentity) : kZero, kind, wide);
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

// Writes (position, value) records and the closing -1 at `out`; answers the
// end. `base` is where the value buffer starts, for patch offsets.
uint8_t* WriteValueParams(const dynamic_array<GpuProgramValueParam>& params, const ValueLookup& lookup,
                          uint8_t* out, const uint8_t* base, size_t baseOffset, GpuProgramParamPatches* patches,
                          const ShaderPropertySheet* only)
{
    for (size_t position = 0; position < params.size(); ++position)
    {
        const GpuProgramValueParam& param = params[position];
        int32_t sourceOffset = -1;
        int32_t positionWord = static_cast<int32_t>(position);
        std::memcpy(out, &positionWord, 4);
        ValueSource source = lookup.Find(param, out + 4, sourceOffset);
        if (only != nullptr && source != kSourceMaterial)
            continue;
        size_t size = param.isMatrix != 0 || param.arraySize > 1 ? 64 : 16;
        if (patches != nullptr && (source == kSourceGlobal || source == kSourceBuiltin || source == kSourceMissing))
        {
            auto& list = param.isMatrix != 0 ? patches->matrices
                         : param.columnCount == 1 && param.arraySize <= 1 ? patches->floats
                                                                          : patches->vectors;
            list.push_back(GpuProgramParamPatch{source == kSourceMissing ? -1 : sourceOffset, param.nameID,
                                                static_cast<int64_t>(out + 4 - base + baseOffset), 0, 0});
        }
        out += 4 + size;
    }
    const int32_t end = -1;
    std::memcpy(out, &end, 4);
    return out + 4;
}

// The most bytes a value buffer of the table can take.
size_t MaxValueBytes(const dynamic_array<GpuProgramValueParam>& own,
                     const std::vector<GpuProgramConstantBuffer>& constantBuffers, size_t textures, size_t buffers)
{
    size_t bytes = own.size() * 68 + 4;
    for (const GpuProgramConstantBuffer& constantBuffer : constantBuffers)
        bytes += constantBuffer.params.size() * 68 + 4;
    return bytes + 4 + textures * sizeof(GfxTextureBinding) + buffers * 8 + 4;
}

// Makes room for `bytes` more at the end of the buffer (growing to at least
// twice its capacity) and answers where they start.
uint8_t* Reserve(dynamic_array<uint8_t>& buffer, size_t bytes)
{
    size_t at = buffer.size();
    size_t needed = at + bytes;
    if (needed > buffer.capacity())
        buffer.reserve(std::max(needed, buffer.capacity() * 2));
    buffer.resize_uninitialized(needed);
    return buffer.data() + at;
}
} // namespace

GpuProgramParamTable::GpuProgramParamTable()
    : m_ValueParams(kMemDynamicArray), m_Keys(kMemDynamicArray), m_BufferParams(kMemDynamicArray),
      m_ImageParams(kMemDynamicArray)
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

void GpuProgramParamTable::AddImageParam(int unit, const char* name)
{
    m_ImageParams.push_back(GpuProgramImageParam{RegisterName(name), unit});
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
    // Sizes come from program data: no negative size, no overflow when rounding.
    int64_t rounded = (static_cast<int64_t>(std::max(size, 0)) + 15) & ~int64_t(15);
    buffer.size = static_cast<int32_t>(std::min<int64_t>(rounded, 0x7FFFFFF0));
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
    uint8_t* out =
        Reserve(buffer, MaxValueBytes(m_ValueParams, m_ConstantBuffers, m_TextureParams.size(), m_BufferParams.size()));
    const uint8_t* base = buffer.data();
    ValueLookup lookup{material, global, builtins};
    out = WriteValueParams(m_ValueParams, lookup, out, base, baseOffset, patches, nullptr);
    for (const GpuProgramConstantBuffer& constantBuffer : m_ConstantBuffers)
        out = WriteValueParams(constantBuffer.params, lookup, out, base, baseOffset, patches, nullptr);

    int32_t textureCount = static_cast<int32_t>(m_TextureParams.size());
    std::memcpy(out, &textureCount, 4);
    out += 4;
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
        GfxTextureBinding binding{param.index, param.samplerIndex, textureID};
        std::memcpy(out, &binding, sizeof(binding));
        if (patches != nullptr && (source == kSourceGlobal || source == kSourceBuiltin))
            patches->textures.push_back(GpuProgramParamPatch{
                offset, source == kSourceBuiltin ? static_cast<int32_t>(offset | kBuiltinTexturePropertyFlag)
                                                 : param.nameID,
                static_cast<int64_t>(out - base + baseOffset), param.index, param.samplerIndex});
        out += sizeof(binding);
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
        int32_t record[2] = {static_cast<int32_t>(position), value};
        std::memcpy(out, record, 8);
        if (patches != nullptr && (offset < 0 || sheet == global))
            patches->buffers.push_back(
                GpuProgramParamPatch{offset, param.nameID, static_cast<int64_t>(out + 4 - base + baseOffset), 0, 0});
        out += 8;
    }
    const int32_t end = -1;
    std::memcpy(out, &end, 4);
    out += 4;
    buffer.resize_uninitialized(static_cast<size_t>(out - base));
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
    uint8_t* out =
        Reserve(buffer, MaxValueBytes(m_ValueParams, m_ConstantBuffers, m_TextureParams.size(), m_BufferParams.size()));
    const uint8_t* base = buffer.data();
    ValueLookup lookup{&sheet, nullptr, s_Unused};
    out = WriteValueParams(m_ValueParams, lookup, out, base, 0, nullptr, &sheet);
    for (const GpuProgramConstantBuffer& constantBuffer : m_ConstantBuffers)
        out = WriteValueParams(constantBuffer.params, lookup, out, base, 0, nullptr, &sheet);

    uint8_t* countAt = out;
    out += 4;
    int32_t count = 0;
    for (const GpuProgramTextureParam& param : m_TextureParams)
    {
        int32_t textureID = 0;
        int32_t offset = -1;
        if (IsBuiltinPropertyID(param.nameID) || !lookup.TextureFrom(&sheet, param, textureID, offset))
            continue;
        GfxTextureBinding binding{param.index, param.samplerIndex, textureID};
        std::memcpy(out, &binding, sizeof(binding));
        out += sizeof(binding);
        ++count;
    }
    std::memcpy(countAt, &count, 4);
    const int32_t end = -1;
    std::memcpy(out, &end, 4);
    out += 4;
    buffer.resize_uninitialized(static_cast<size_t>(out - base));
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
