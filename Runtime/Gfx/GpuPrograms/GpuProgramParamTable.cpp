/*
 * Collects the parameters of a GPU program and packs their current values into a byte buffer. The
 * Add methods fill the lists, MakeReady sorts the value lists by name ID, and PrepareValues then
 * takes each value from the material sheet, the global sheet or the builtin values. The buffer
 * holds position and value records for each list, a texture count with its bindings, and the
 * buffer records, with -1 closing each run of records. Places found in the sheets are remembered
 * in a memo that stays valid while both layout stamps and the parameters are unchanged.
 */
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"

namespace
{
// One texture ID for each dimension 0 to 5, shared by every table. They are 0 until
// SetDefaultTextureIDForDimension stores others, and stand in for texture parameters that no sheet
// provides.
int32_t s_DefaultTextures[6] = {0, 0, 0, 0, 0, 0};

bool IsOrdinaryID(int32_t id)
{
    return id != -1 && !IsBuiltinPropertyID(id);
}

// Keeps the set sorted and free of duplicates; the binary search relies on the set being sorted
// when it comes in. With {3, 9}, adding 5 places it before the 9, and adding 9 again changes
// nothing. Builtin IDs and -1 are left out, and a null set means that the caller does not want the
// names.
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

// The numbers matter: material and global go unchanged into the low two bits of a memo entry and
// index the sheet arrays in WriteValueParams. In an entry, 2 stands for a missing value and not
// for a builtin one, which gets no entry.
enum ValueSource
{
    kSourceMaterial = 0,
    kSourceGlobal = 1,
    kSourceBuiltin = 2,
    kSourceUninitialized = 3,
    kSourceMissing = 4,
};

// The value of a matrix that neither sheet has. Other kinds fall back to zeros.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The places a value can come from during one call. Either sheet may be null and is then passed
// over. Nothing is owned, so the sheets and the builtin values must outlive the lookup.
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
        // Returns before the padding below: a matrix parameter is wide too, and the padding would
        // zero the last 48 of the 64 bytes just copied.
        if (kind == kShaderPropMatrix)
        {
            std::memcpy(out, value, 64);
            return;
        }
        // Only 4 bytes are read from the source, as a float's storage need not hold more. The 12
        // bytes after it are zeroed because the buffer is grown without being initialised.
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

    // The kind under which a sheet is searched. An array of floats counts as a vector: columnCount
    // 1 with arraySize 4 gives a vector, with arraySize 0 or 1 a float.
    static ShaderPropertyKind KindOf(const GpuProgramValueParam& param)
    {
        return param.isMatrix != 0                              ? kShaderPropMatrix
               : param.columnCount == 1 && param.arraySize <= 1 ? kShaderPropFloat
                                                                : kShaderPropVector;
    }

    // How a value is written: the bits 2..3 of a memo entry.
    enum Shape
    {
        kShapeFloat = 0,       // 4 bytes, then 12 zero bytes
        kShapeVector = 1,      // 16 bytes
        kShapeVectorArray = 2, // 16 bytes, then 48 zero bytes
        kShapeMatrix = 3,      // 64 bytes
    };

    // Must agree with KindOf and with the 16 or 64 byte choice in WriteValueParams, since a
    // remembered entry is written from its shape without a look at the parameter. A matrix is
    // tested first, then an array, so columnCount counts only for single values.
    static int32_t ShapeOf(const GpuProgramValueParam& param)
    {
        if (param.isMatrix != 0)
            return kShapeMatrix;
        if (param.arraySize > 1)
            return kShapeVectorArray;
        return param.columnCount == 1 ? kShapeFloat : kShapeVector;
    }

    // The entry of GpuProgramParamLookupMemo for what Find answered.
    static int32_t MemoEntry(const GpuProgramValueParam& param, ValueSource source, int32_t sourceOffset)
    {
        if (source == kSourceMissing)
            return ShapeOf(param) << 2 | 2;
        // An entry is the offset shifted by 4, the shape in bits 2 and 3 and the source in bits 0
        // and 1. A global float at offset 32 gives 32 * 16 + 0 + 1 = 513, a material matrix there
        // 512 + 12 + 0 = 524, and a missing vector 6. Offsets stay below 2^27 so that the shift
        // cannot reach the sign bit. The answer -1 means that the value must be looked up each
        // time.
        if ((source != kSourceMaterial && source != kSourceGlobal) || sourceOffset < 0 ||
            sourceOffset >= (1 << 27))
            return -1;
        return sourceOffset << 4 | ShapeOf(param) << 2 | static_cast<int32_t>(source);
    }

    // Writes the value at `value` in the shape `shape`; answers its size.
    static size_t PutShape(uint8_t* out, const void* value, int32_t shape)
    {
        // The shape is two bits wide, so the default case is the matrix. The returned size leaves
        // out the 4 bytes of the position word in front of the value.
        switch (shape)
        {
        case kShapeFloat:
            std::memset(out, 0, 16);
            std::memcpy(out, value, 4);
            return 16;
        case kShapeVector:
            std::memcpy(out, value, 16);
            return 16;
        case kShapeVectorArray:
            std::memcpy(out, value, 16);
            std::memset(out + 16, 0, 48);
            return 64;
        default:
            std::memcpy(out, value, 64);
            return 64;
        }
    }

    // Tries the sources in a fixed order: no name, builtin, material, global, then the fallback.
    // The 16 or 64 bytes at `out` are filled in each case, so the caller may keep the record
    // whatever the answer is. sourceOffset stays -1 unless a value was found; for builtin values
    // it is the index in their array, otherwise the byte offset in the sheet.
    ValueSource Find(const GpuProgramValueParam& param, uint8_t* out, int32_t& sourceOffset) const
    {
        bool wide = param.isMatrix != 0 || param.arraySize > 1;
        int32_t id = param.nameID;
        sourceOffset = -1;
        // A parameter without a name gets zeros and a source of its own, for which
        // WriteValueParams records no patch: there is no name by which a value could be found
        // later.
        if (id == -1)
        {
            std::memset(out, 0, 16);
            if (wide)
                std::memset(out + 16, 0, 48);
            return kSourceUninitialized;
        }
        if (IsBuiltinPropertyID(id))
        {
            // The masked bits of a builtin ID tell matrix, vector or texture, and the bits that
            // are left are the index in the array of that kind.
            uint32_t kind = static_cast<uint32_t>(id) & kBuiltinPropertyMask;
            int index = static_cast<int>(static_cast<uint32_t>(id) & ~kBuiltinPropertyMask);
            if (kind == kBuiltinMatrixPropertyFlag && index < kBuiltinMatrixParamCount)
            {
                sourceOffset = index;
                // A parameter that is not wide has a record with 16 value bytes, so it takes just
                // the first four floats of the matrix.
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
                    Put(out, &builtins.vectors[index],
                        param.columnCount == 1 ? kShaderPropFloat : kShaderPropVector, false);
                    return kSourceBuiltin;
                }
                // Arrays of builtin vectors are consecutive entries.
                std::memset(out, 0, 64);
                // At most four vectors fit into the 64 bytes, and the copy must not run past the
                // builtin array. Starting at its last but one entry, two vectors are copied and
                // the other 32 bytes keep the zeros set above.
                int count = std::min(4, kBuiltinVectorParamCount - index);
                std::memcpy(out, &builtins.vectors[index], 16 * static_cast<size_t>(count));
                return kSourceBuiltin;
            }
            std::memset(out, 0, 16);
            if (wide)
                std::memset(out + 16, 0, 48);
            return kSourceMissing;
        }
        ShaderPropertyKind kind = KindOf(param);
        // The material comes first, so its value hides a global one of the same name and kind. The
        // kind is part of the search in both sheets.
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
        // Four floats are enough for the vector kind as well as the float kind, since Put reads no
        // more than 16 bytes for either and adds the padding for arrays itself.
        static const float kZero[4] = {0, 0, 0, 0};
        Put(out, kind == kShaderPropMatrix ? static_cast<const void*>(kIdentity) : kZero, kind, wide);
        return kSourceMissing;
    }

    // Finds the entry by name and leaves the decision to TextureAt. The offset is set even when
    // the answer is false, so it must not be read as a sign that a texture was found.
    bool TextureFrom(const ShaderPropertySheet* sheet, const GpuProgramTextureParam& param,
                     int32_t& textureID, int32_t& offset) const
    {
        if (sheet == nullptr)
            return false;
        offset = sheet->FindTextureOffset(param.nameID);
        return TextureAt(sheet, param, textureID, offset);
    }

    // The texture of `param` in `sheet`, whose texture entry lies at `offset`
    // (-1: the sheet has none).
    bool TextureAt(const ShaderPropertySheet* sheet, const GpuProgramTextureParam& param, int32_t& textureID,
                   int32_t offset) const
    {
        if (sheet == nullptr || offset < 0)
            return false;
        // The three fields read, not the whole entry: a copy of the entry
        // would be stored and loaded again field by field.
        const uint8_t* entry = sheet->GetValue(offset);
        // Copied with memcpy because the entry is reached through a byte pointer, and reading it
        // as a TexEnv would demand that type's alignment.
        int32_t entryTextureID, entryDimension, defaultTexture;
        std::memcpy(&entryTextureID, entry + offsetof(TexEnv, textureID), 4);
        std::memcpy(&entryDimension, entry + offsetof(TexEnv, dimension), 4);
        std::memcpy(&defaultTexture, entry + offsetof(TexEnv, defaultTexture), 4);
        // An entry without a texture of its own may name a builtin texture as its default. The ID
        // is then taken from the current builtin values, and the dimension is not compared. A
        // default of another kind or with an index out of range falls through to the test below,
        // which turns the entry down.
        if (entryTextureID == 0 && IsBuiltinPropertyID(defaultTexture) &&
            (static_cast<uint32_t>(defaultTexture) & kBuiltinPropertyMask) == kBuiltinTexturePropertyFlag)
        {
            int index = static_cast<int>(static_cast<uint32_t>(defaultTexture) & ~kBuiltinPropertyMask);
            if (index < kBuiltinTexParamCount)
            {
                textureID = builtins.textures[index].textureID;
                return true;
            }
        }
        // A dimension that differs counts as not found, so that the caller goes on to the next
        // source. An entry of dimension 3 does not serve a parameter of dimension 2, while a
        // parameter of dimension 5 takes an entry of any dimension.
        if (entryTextureID == 0 || (entryDimension != param.dimension && param.dimension != 5))
            return false;
        textureID = entryTextureID;
        return true;
    }
};

// The lookup memo's entries of one value buffer: none, to be taken (read
// from the memo) or to be made (written to it afterwards). One entry a value
// parameter, own parameters first, then each constant buffer's.
struct MemoEntries
{
    // kTake and kMake need stamped layouts and no more than kMaxEntries entries; otherwise
    // PrepareValues stays with kNone and looks each name up.
    enum Use
    {
        kNone,
        kTake,
        kMake,
    };
    Use use = kNone;
    // The place of the next entry, carried from one list to the next: one step for a value, two
    // for a texture. Making and taking must therefore visit the lists in the same order.
    int next = 0;
    // Left uninitialised. Read or the writing functions fill the places, and the size is fixed, so
    // the number of entries has to be checked before use.
    int32_t entries[GpuProgramParamLookupMemo::kMaxEntries];
};

// Writes (position, value) records and the closing -1 at `out`; answers the
// end. `base` is where the value buffer starts, for patch offsets.
// The byte stores to `out` may alias anything to the compiler: what the loop
// reads from the tables, the sheets and the memo is held in locals first, so
// that it stays in registers instead of being loaded again for each value.
template <MemoEntries::Use kUse>
uint8_t* WriteValueParams(const dynamic_array<GpuProgramValueParam>& params, const ValueLookup& lookup,
                          uint8_t* out, const uint8_t* base, size_t baseOffset,
                          GpuProgramParamPatches* patches, const ShaderPropertySheet* only, MemoEntries& memo)
{
    const GpuProgramValueParam* const first = params.data();
    const size_t count = params.size();
    // Indexed by the source of a remembered entry (a source of 3 is no
    // entry's, and stands for the global sheet as before).
    const ShaderPropertySheet* const sheets[2] = {lookup.material, lookup.global};
    // The start of each sheet's values, to which a remembered offset is added. This relies on
    // GetValue(offset) being the address of GetValue(0) plus the offset.
    const uint8_t* const sheetValues[2] = {lookup.material != nullptr ? lookup.material->GetValue(0)
                                                                      : nullptr,
                                           lookup.global != nullptr ? lookup.global->GetValue(0) : nullptr};
    int next = memo.next;
    for (size_t position = 0; position < count; ++position)
    {
        const GpuProgramValueParam& param = first[position];
        int32_t sourceOffset = -1;
        // The position is the index in the sorted list, so a buffer has meaning only together with
        // the list order it was written for.
        int32_t positionWord = static_cast<int32_t>(position);
        std::memcpy(out, &positionWord, 4);
        ValueSource source;
        size_t size;
        if constexpr (kUse == MemoEntries::kTake)
        {
            // Read filled memoCount entries, as many as the value, constant
            // buffer and texture parameters take.
            // NOLINTNEXTLINE(clang-analyzer-core.uninitialized.Assign): Read wrote one per parameter
            const int32_t entry = memo.entries[next++];
            // Undoes MemoEntry: 524 gives source 0 (material), shape 524 / 4 = 131, of which the
            // low two bits are 3 (matrix), and offset 524 / 16 = 32.
            const int32_t from = entry & 3;
            const int32_t shape = (entry >> 2) & 3;
            // An entry names a sheet only for the layout stamp of one that is
            // there (0 stands for no sheet and no real layout has it). The
            // entry's shape is the parameter's: the parameter is not read.
            if (entry >= 0 && from == 2)
            {
                static const float kZero[4] = {0, 0, 0, 0};
                size = ValueLookup::PutShape(
                    out + 4, shape == ValueLookup::kShapeMatrix ? static_cast<const void*>(kIdentity) : kZero,
                    shape);
                source = kSourceMissing;
            }
            else if (entry >= 0 && sheets[from & 1] != nullptr)
            {
                sourceOffset = entry >> 4;
                size = ValueLookup::PutShape(out + 4, sheetValues[from & 1] + sourceOffset, shape);
                source = static_cast<ValueSource>(from);
            }
            else
            {
                // Taken for an entry of -1, which MemoEntry gives to builtin values, to parameters
                // without a name and to offsets too large to pack.
                source = lookup.Find(param, out + 4, sourceOffset);
                size = param.isMatrix != 0 || param.arraySize > 1 ? 64 : 16;
            }
        }
        else
        {
            source = lookup.Find(param, out + 4, sourceOffset);
            // The entry is stored before the filter below can skip the record, so that each
            // parameter uses up exactly one place.
            if constexpr (kUse == MemoEntries::kMake)
                memo.entries[next++] = ValueLookup::MemoEntry(param, source, sourceOffset);
            size = param.isMatrix != 0 || param.arraySize > 1 ? 64 : 16;
        }
        // With `only` set, records that do not come from the material sheet are dropped. `out` is
        // not moved, so the next record or the closing -1 overwrites what was just written.
        if (only != nullptr && source != kSourceMaterial)
            continue;
        // A patch marks a value that may have to be replaced in the finished buffer without
        // writing it anew. Values from the material need none.
        if (patches != nullptr &&
            (source == kSourceGlobal || source == kSourceBuiltin || source == kSourceMissing))
        {
            // Makes the same choice as KindOf, so that a patch lands in the list of the kind under
            // which its name was searched.
            auto& list = param.isMatrix != 0                              ? patches->matrices
                         : param.columnCount == 1 && param.arraySize <= 1 ? patches->floats
                                                                          : patches->vectors;
            // The patch points at the value, behind the position word. With an empty buffer and a
            // baseOffset of 100, the first value lies at 104, and after a float record of 20 bytes
            // the second at 124. A missing value is patched with offset -1 and keeps its name ID,
            // so that it can still be found by name.
            list.push_back(GpuProgramParamPatch{source == kSourceMissing ? -1 : sourceOffset, param.nameID,
                                                static_cast<int64_t>(out + 4 - base + baseOffset), 0, 0});
        }
        out += 4 + size;
    }
    memo.next = next;
    // Positions count from 0, so -1 cannot be mistaken for one. An empty list consists of this
    // word alone.
    const int32_t end = -1;
    std::memcpy(out, &end, 4);
    return out + 4;
}

// Writes the texture count and a binding for each texture parameter at
// `out`; answers the end. Like WriteValueParams, it works from locals.
uint8_t* WriteTextureBindings(const std::vector<GpuProgramTextureParam>& params, const ValueLookup& lookup,
                              uint8_t* out, const uint8_t* base, size_t baseOffset,
                              GpuProgramParamPatches* patches, bool* missingTexture, MemoEntries& memo)
{
    const GpuProgramTextureParam* const first = params.data();
    const size_t count = params.size();
    const ShaderPropertySheet* const material = lookup.material;
    const ShaderPropertySheet* const global = lookup.global;
    const BuiltinShaderParamValues& builtins = lookup.builtins;
    const MemoEntries::Use use = memo.use;
    int next = memo.next;
    // The count can be written ahead of the bindings because each parameter gets one, if need be
    // with the default texture.
    int32_t textureCount = static_cast<int32_t>(count);
    std::memcpy(out, &textureCount, 4);
    out += 4;
    for (size_t position = 0; position < count; ++position)
    {
        const GpuProgramTextureParam& param = first[position];
        int32_t textureID = 0;
        int32_t offset = -1;
        ValueSource source = kSourceMissing;
        // A builtin ID never reaches the sheets. If it is not a texture or its index is out of
        // range, the source stays missing and the default texture is used.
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
        else
        {
            // The two entries' places depend on the layouts alone, like the values'.
            int32_t materialOffset, globalOffset;
            if (use == MemoEntries::kTake)
            {
                materialOffset = memo.entries[next];
                globalOffset = memo.entries[next + 1];
            }
            else
            {
                materialOffset = material != nullptr ? material->FindTextureOffset(param.nameID) : -1;
                globalOffset = global != nullptr ? global->FindTextureOffset(param.nameID) : -1;
                if (use == MemoEntries::kMake)
                {
                    memo.entries[next] = materialOffset;
                    memo.entries[next + 1] = globalOffset;
                }
            }
            offset = materialOffset;
            // Only the place of the entry is remembered. The texture ID and the dimension are read
            // from the sheet on each call, so another texture stored in the same place takes
            // effect with the memo in use.
            if (lookup.TextureAt(material, param, textureID, offset))
                source = kSourceMaterial;
            else
            {
                // Reached also when the material has an entry that TextureAt turned down, not just
                // when it has none.
                offset = globalOffset;
                if (lookup.TextureAt(global, param, textureID, offset))
                    source = kSourceGlobal;
            }
        }
        // Builtin textures step over their two places as well. Otherwise the parameters after them
        // would take each other's entries.
        next += 2;
        if (source == kSourceMissing)
        {
            // Falls back to the texture set for the dimension. The flag is only ever set to true
            // here, so the caller has to clear it beforehand and can gather it over several calls.
            textureID = GetDefaultTextureIDForDimension(param.dimension);
            if (missingTexture != nullptr)
                *missingTexture = true;
        }
        GfxTextureBinding binding{param.index, param.samplerIndex, textureID};
        std::memcpy(out, &binding, sizeof(binding));
        // Unlike a value's patch, this one points at the start of the binding and repeats its
        // index and sampler index. Missing textures get no patch. For a builtin texture the name
        // ID is put together again from the index and the texture flag.
        if (patches != nullptr && (source == kSourceGlobal || source == kSourceBuiltin))
            patches->textures.push_back(GpuProgramParamPatch{
                offset,
                source == kSourceBuiltin ? static_cast<int32_t>(offset | kBuiltinTexturePropertyFlag)
                                         : param.nameID,
                static_cast<int64_t>(out - base + baseOffset), param.index, param.samplerIndex});
        out += sizeof(binding);
    }
    memo.next = next;
    return out;
}

// The most bytes a value buffer of the table can take.
size_t MaxValueBytes(const dynamic_array<GpuProgramValueParam>& own,
                     const std::vector<GpuProgramConstantBuffer>& constantBuffers, size_t textures,
                     size_t buffers)
{
    // Counts each value as if it were wide: 4 bytes of position and 64 of value. Two own values,
    // one texture and one buffer give 2 * 68 + 4 = 140, then 4 + 8 + 4 = 16 and the size of one
    // binding. The writing functions do not check for room, so a change to their records must be
    // made here too.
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
    // Doubling keeps repeated appending cheap. With 100 bytes used of 128, a request for 50 needs
    // 150 and reserves 256. Growing may move the storage, so pointers taken earlier are no longer
    // valid.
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
    // A negative index is the usual way to name the table's own list; an index past the last
    // constant buffer ends there as well. The reference must not be kept across AddConstantBuffer,
    // which can move the lists.
    if (constantBuffer < 0 || static_cast<size_t>(constantBuffer) >= m_ConstantBuffers.size())
        return m_ValueParams;
    return m_ConstantBuffers[static_cast<size_t>(constantBuffer)].params;
}

void GpuProgramParamTable::AddValueParam(const GpuProgramValueParam& param, int constantBuffer,
                                         PropertyNameIDSet* names)
{
    ListFor(constantBuffer).push_back(param);
    // The new parameter stands at the end of a list that has to be sorted, and the keys do not
    // know it yet. MakeReady puts both right before the next use.
    m_State = kDirty;
    InsertName(names, param.nameID);
}

void GpuProgramParamTable::AddVectorParam(int index, int dataType, int columnCount, const char* name,
                                          int constantBuffer, PropertyNameIDSet* names, int arraySize)
{
    // A vector is kept as a single row. With one column and an arraySize of at most 1, the lookup
    // treats it as a float.
    GpuProgramValueParam param{
        RegisterName(name), index, arraySize, dataType, 1, static_cast<uint8_t>(columnCount), 0};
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
    // A matrix taken into one of the builtin slots ends here. It gets no value parameter and no
    // entry in `names`, so PrepareValues writes no record for it, and the lists stay as ready as
    // they were.
    if (SetBuiltinMatrixSlot(m_MatrixSlots, name, index, static_cast<int16_t>(rowCount),
                             static_cast<int16_t>(columnCount), constantBufferInfo))
        return;
    GpuProgramValueParam param{RegisterName(name),
                               index,
                               1,
                               dataType,
                               static_cast<uint8_t>(rowCount),
                               static_cast<uint8_t>(columnCount),
                               1};
    AddValueParam(param, constantBuffer, names);
}

void GpuProgramParamTable::AddTextureParam(int index, int samplerIndex, const char* name, int dimension,
                                           PropertyNameIDSet* names)
{
    int32_t id = RegisterName(name);
    m_TextureParams.push_back(GpuProgramTextureParam{id, index, samplerIndex, dimension});
    // Textures are not sorted, but their entries take places in the lookup memo. Marking the table
    // dirty makes MakeReady forget the memo.
    m_State = kDirty;
    InsertName(names, id);
}

void GpuProgramParamTable::AddImageParam(int unit, const char* name)
{
    m_ImageParams.push_back(GpuProgramImageParam{RegisterName(name), unit});
}

// On the GL renderers the index is the place in the list, on others the parameters stand in the
// order they were added. The table is not marked dirty, because buffers have neither keys nor memo
// entries. When the answer is false, nothing was added.
bool GpuProgramParamTable::AddBufferParam(int index, const char* name, PropertyNameIDSet* names, int value1,
                                          int value2)
{
    int renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNone;
    bool byIndex = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
                   renderer == kGfxRendererOpenGLCore;
    // The limit also bounds the filling loop below, which would otherwise grow the list up to
    // whatever index came in.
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
        // Adding index 2 to an empty list first creates three placeholders of -1 and then replaces
        // the last. Adding the same index again replaces the earlier parameter.
        while (m_BufferParams.size() < static_cast<size_t>(index) + 1)
            m_BufferParams.push_back(GpuProgramBufferParam{-1, -1, -1, -1});
        m_BufferParams[static_cast<size_t>(index)] = param;
    }
    else
        m_BufferParams.push_back(param);
    InsertName(names, id);
    return true;
}

// Answers the index to pass to AddVectorParam and AddMatrixParam, so a constant buffer has to be
// added before its parameters.
int GpuProgramParamTable::AddConstantBuffer(const char* name, int size, int bindPoint)
{
    GpuProgramConstantBuffer buffer;
    buffer.nameID = RegisterName(name);
    // Sizes come from program data: no negative size, no overflow when rounding.
    int64_t rounded = (static_cast<int64_t>(std::max(size, 0)) + 15) & ~int64_t(15);
    // The size goes up to the next multiple of 16: 20 becomes 32, 16 stays 16 and a negative size
    // becomes 0. The largest int would round to 2^31, which does not fit, and is cut to
    // 0x7FFFFFF0, itself a multiple of 16.
    buffer.size = static_cast<int32_t>(std::min<int64_t>(rounded, 0x7FFFFFF0));
    buffer.bindPoint = bindPoint;
    m_ConstantBuffers.push_back(std::move(buffer));
    m_State = kDirty;
    return static_cast<int>(m_ConstantBuffers.size()) - 1;
}

// Sorts the value lists, builds the search keys over them and drops the remembered places. If
// nothing was added since the last call, only the state is set.
void GpuProgramParamTable::MakeReady()
{
    if (m_State != kDirty)
    {
        m_State = kReady;
        return;
    }
    m_Keys.clear();
    auto byName = [](const GpuProgramValueParam& a, const GpuProgramValueParam& b)
    { return a.nameID < b.nameID; };
    // A key holds the name ID in bits 0 to 31, the list in bits 32 to 47 and the position from bit
    // 48 on. The ID goes through uint32_t because a negative one would otherwise be sign-extended
    // over the list and the position.
    auto addKeys = [this](const dynamic_array<GpuProgramValueParam>& params, uint16_t list)
    {
        for (size_t position = 0; position < params.size(); ++position)
            m_Keys.push_back(static_cast<uint32_t>(params[position].nameID) | uint64_t(list) << 32 |
                             uint64_t(position) << 48);
    };
    // Each list is sorted before its keys are made, since the keys store positions. Parameters
    // that share a name ID may end up in any order among themselves.
    std::sort(m_ValueParams.begin(), m_ValueParams.end(), byName);
    addKeys(m_ValueParams, kOwnListIndex);
    for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
    {
        std::sort(m_ConstantBuffers[i].params.begin(), m_ConstantBuffers[i].params.end(), byName);
        addKeys(m_ConstantBuffers[i].params, static_cast<uint16_t>(i));
    }
    // Compares the name alone, which brings the entries of one name from different lists next to
    // each other, in no fixed order.
    std::sort(m_Keys.begin(), m_Keys.end(),
              [](uint64_t a, uint64_t b) { return KeyNameID(a) < KeyNameID(b); });
    // The parameters moved: what was found for them no longer applies.
    m_LookupMemo.Forget();
    m_State = kReady;
}

// Copies the entries out if they were made for the same two layouts and the same count. No lock is
// taken; a write that gets in between shows in the sequence number. After a false answer `entries`
// may be partly overwritten and must not be used.
bool GpuProgramParamLookupMemo::Read(uint64_t material, uint64_t global, int32_t* entries, int count) const
{
    const uint32_t sequence = m_Sequence.load(std::memory_order_acquire);
    // Every field is read with acquire order: a read that sees a writer's
    // store is ordered after that writer's odd sequence, so the sequence read
    // after them differs; unchanged, no write began or ended meanwhile.
    if ((sequence & 1u) != 0 || m_Count.load(std::memory_order_acquire) != count ||
        m_Material.load(std::memory_order_acquire) != material ||
        m_Global.load(std::memory_order_acquire) != global)
        return false;
    // Two entries share one 64-bit word, the first in the low half. With a count of 5, the loop
    // reads words 0 and 1, and the last entry comes from the low half of word 2.
    for (int i = 0; i + 1 < count; i += 2)
    {
        const uint64_t pair = m_EntryPairs[i / 2].load(std::memory_order_acquire);
        entries[i] = static_cast<int32_t>(static_cast<uint32_t>(pair));
        entries[i + 1] = static_cast<int32_t>(static_cast<uint32_t>(pair >> 32));
    }
    if ((count & 1) != 0)
        entries[count - 1] = static_cast<int32_t>(
            static_cast<uint32_t>(m_EntryPairs[(count - 1) / 2].load(std::memory_order_acquire)));
    return m_Sequence.load(std::memory_order_relaxed) == sequence;
}

// The sequence is even at rest and odd during a write: a writer that finds 4 sets 5, stores its
// fields and ends with 6. The exchange lets only one thread go from even to odd, and the others
// give up without waiting.
void GpuProgramParamLookupMemo::Write(uint64_t material, uint64_t global, const int32_t* entries, int count)
{
    uint32_t sequence = m_Sequence.load(std::memory_order_relaxed);
    // Another thread writing: its entries will do as well as these.
    if ((sequence & 1u) != 0 ||
        !m_Sequence.compare_exchange_strong(sequence, sequence + 1, std::memory_order_relaxed))
        return;
    // Release stores: none is seen before the odd sequence above, which a
    // reader that sees one then finds (see Read).
    m_Material.store(material, std::memory_order_release);
    m_Global.store(global, std::memory_order_release);
    m_Count.store(count, std::memory_order_release);
    for (int i = 0; i < count; i += 2)
    {
        // Both halves pass through uint32_t. An entry of -1 in the low half would otherwise spread
        // its sign over the second: -1 and 6 pack to 0x6FFFFFFFF. With an odd count the last high
        // half is 0.
        const uint64_t second = i + 1 < count ? static_cast<uint32_t>(entries[i + 1]) : 0u;
        m_EntryPairs[i / 2].store(static_cast<uint32_t>(entries[i]) | second << 32,
                                  std::memory_order_release);
    }
    // Makes the number even again, two above the old one, so that a reader that began before the
    // write notices the change. The release order makes the stored fields visible to whoever reads
    // the new number.
    m_Sequence.store(sequence + 2, std::memory_order_release);
}

// Appends the values to what the buffer already holds. Each parameter gets a record, and the
// places of values that did not come from the material are noted in `patches` if it is given.
void GpuProgramParamTable::PrepareValues(const ShaderPropertySheet* material,
                                         const ShaderPropertySheet* global,
                                         const BuiltinShaderParamValues& builtins,
                                         dynamic_array<uint8_t>& buffer, size_t baseOffset,
                                         GpuProgramParamPatches* patches, bool* missingTexture)
{
    // Must come first: the positions written below and the entries in the memo both refer to the
    // sorted lists.
    MakeReadyIfDirty();
    // Room for the largest possible result is made once, because the writing functions work with
    // bare pointers that would not survive a growth of the buffer.
    uint8_t* out = Reserve(buffer, MaxValueBytes(m_ValueParams, m_ConstantBuffers, m_TextureParams.size(),
                                                 m_BufferParams.size()));
    // Taken after Reserve, which may have moved the storage. It is the start of the whole buffer
    // and not of the new part, so patch offsets count earlier contents too.
    const uint8_t* base = buffer.data();
    ValueLookup lookup{material, global, builtins};
    // Where each parameter lies in the two sheets depends on their layouts
    // alone: found once, it is taken from the memo while both stay the same.
    MemoEntries memo;
    const uint64_t materialStamp = material != nullptr ? material->GetLayoutStamp() : 0;
    const uint64_t globalStamp = global != nullptr ? global->GetLayoutStamp() : 0;
    // One entry for each value and two for each texture, for the material and the global sheet.
    // The writing functions advance by the same steps.
    size_t entryCount = m_ValueParams.size() + 2 * m_TextureParams.size();
    for (const GpuProgramConstantBuffer& constantBuffer : m_ConstantBuffers)
        entryCount += constantBuffer.params.size();
    const int memoCount = static_cast<int>(entryCount);
    // The size test protects the fixed entry array. An unstamped layout cannot be told from
    // another one, so nothing is remembered for it. If Read answers false, the entries are made
    // anew and stored afterwards.
    if (entryCount <= GpuProgramParamLookupMemo::kMaxEntries &&
        materialStamp != ShaderPropertySheet::kUnstampedLayout &&
        globalStamp != ShaderPropertySheet::kUnstampedLayout)
        memo.use = m_LookupMemo.Read(materialStamp, globalStamp, memo.entries, memoCount)
                       ? MemoEntries::kTake
                       : MemoEntries::kMake;
    // The use travels as a type, so that it can serve as a template argument and is not tested
    // again for each value.
    const auto writeAll = [&](auto use)
    {
        constexpr MemoEntries::Use kUse = decltype(use)::value;
        out = WriteValueParams<kUse>(m_ValueParams, lookup, out, base, baseOffset, patches, nullptr, memo);
        for (const GpuProgramConstantBuffer& constantBuffer : m_ConstantBuffers)
            out = WriteValueParams<kUse>(constantBuffer.params, lookup, out, base, baseOffset, patches,
                                         nullptr, memo);
    };
    if (memo.use == MemoEntries::kTake)
        writeAll(std::integral_constant<MemoEntries::Use, MemoEntries::kTake>());
    else if (memo.use == MemoEntries::kMake)
        writeAll(std::integral_constant<MemoEntries::Use, MemoEntries::kMake>());
    else
        writeAll(std::integral_constant<MemoEntries::Use, MemoEntries::kNone>());

    out = WriteTextureBindings(m_TextureParams, lookup, out, base, baseOffset, patches, missingTexture, memo);
    // Stored only now, because the texture entries follow the value entries and are not complete
    // any earlier.
    if (memo.use == MemoEntries::kMake)
        m_LookupMemo.Write(materialStamp, globalStamp, memo.entries, memoCount);

    for (size_t position = 0; position < m_BufferParams.size(); ++position)
    {
        const GpuProgramBufferParam& param = m_BufferParams[position];
        int32_t value = 0;
        // Buffers are looked up by name on each call, first in the material and then in the global
        // sheet. If neither has one, the value stays 0.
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
        // Noted when the value is missing, with offset -1, or came from the global sheet. The
        // patch points past the position word at the value itself.
        if (patches != nullptr && (offset < 0 || sheet == global))
            patches->buffers.push_back(GpuProgramParamPatch{
                offset, param.nameID, static_cast<int64_t>(out + 4 - base + baseOffset), 0, 0});
        out += 8;
    }
    const int32_t end = -1;
    std::memcpy(out, &end, 4);
    out += 4;
    // Gives back the room that was reserved but not needed. The length counts from the start of
    // the buffer, so earlier contents are kept.
    buffer.resize_uninitialized(static_cast<size_t>(out - base));
}

void GpuProgramParamTable::PrepareValues(const ShaderPropertySheet* material,
                                         const ShaderPropertySheet* global, dynamic_array<uint8_t>& buffer,
                                         size_t baseOffset, GpuProgramParamPatches* patches,
                                         bool* missingTexture)
{
    // Without a device, a default-constructed set of builtin values takes the place of the
    // device's, so values can be prepared before one exists.
    static const BuiltinShaderParamValues s_NoDevice;
    const BuiltinShaderParamValues& builtins =
        IsGfxDevice() ? GetGfxDevice().GetBuiltinParamValues() : s_NoDevice;
    PrepareValues(material, global, builtins, buffer, baseOffset, patches, missingTexture);
}

// Writes just the parameters that the sheet itself provides, in the same layout as PrepareValues.
// Global, builtin and missing values leave no record, and no patches are made.
void GpuProgramParamTable::PrepareValuesFromSheet(const ShaderPropertySheet& sheet,
                                                  dynamic_array<uint8_t>& buffer)
{
    MakeReadyIfDirty();
    static const BuiltinShaderParamValues s_Unused;
    uint8_t* out = Reserve(buffer, MaxValueBytes(m_ValueParams, m_ConstantBuffers, m_TextureParams.size(),
                                                 m_BufferParams.size()));
    const uint8_t* base = buffer.data();
    ValueLookup lookup{&sheet, nullptr, s_Unused};
    MemoEntries noMemo;
    out = WriteValueParams<MemoEntries::kNone>(m_ValueParams, lookup, out, base, 0, nullptr, &sheet, noMemo);
    for (const GpuProgramConstantBuffer& constantBuffer : m_ConstantBuffers)
        out = WriteValueParams<MemoEntries::kNone>(constantBuffer.params, lookup, out, base, 0, nullptr,
                                                   &sheet, noMemo);

    // The number of bindings is known only after the loop, as parameters without a texture in the
    // sheet are skipped. Its 4 bytes are left free here and filled in afterwards.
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
    // No buffer records are written, so this -1 stands for an empty run of them.
    const int32_t end = -1;
    std::memcpy(out, &end, 4);
    out += 4;
    buffer.resize_uninitialized(static_cast<size_t>(out - base));
}

// Reads what WriteTextureBindings wrote: a count, then the bindings packed one behind the other,
// which go to the device in a single call. The answer is the position of the buffer records. With
// a count of 0 that is 4 bytes on, and the device is not called.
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
    // At least one character must stand before the suffix: "a[0]" counts, "[0]" alone does not.
    // Only `length` characters are looked at, so the name needs no terminating zero.
    bool endsInZero = length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    if (isArrayName != nullptr)
        *isArrayName = endsInZero;
    // isArrayName reports the suffix alone, while the answer is also true for a plain name with an
    // arraySize above 1.
    return endsInZero || arraySize > 1;
}

// Answers the joined bodies of the #ifdef blocks of the symbol, without their #ifdef and #endif.
// `remainder`, if given, gets the source with those blocks cut out. Without a match the answer is
// empty and the remainder is the whole source.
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
            // The symbol has to end here, with a space or one of the characters 9 to 13 (tab to
            // carriage return). Otherwise a search for FOO would also take the block of FOOBAR.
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
            // The search for "#if" finds #ifdef and #ifndef too, but not #endif. Whichever comes
            // first decides the depth: in "#ifdef A, #if B, #endif, #endif" it goes 1, 2, 1, 0, so
            // the second #endif closes the block.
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
        // A block that is never closed ends the search and stays in the remainder. Blocks found
        // before it are kept.
        if (endif == std::string_view::npos)
            break;
        result.append(text.data() + bodyStart, endif - bodyStart);
        // The cut takes in one character after #endif, usually the line break, and stops at the
        // end of the text if there is none.
        size_t end = std::min(text.size(), endif + 6 + 1);
        removed.emplace_back(at, end);
        from = endif + 6;
    }
    // The text still points into `source`, so `remainder` must be another string: clearing it
    // would destroy what is copied next.
    if (remainder != nullptr)
    {
        remainder->clear();
        size_t kept = 0;
        for (const auto& [start, end] : removed)
        {
            // Copies the piece between two cuts. With 100 characters and a cut from 10 to 30,
            // characters 0 to 9 are copied here and 30 to 99 after the loop.
            remainder->append(text.data() + kept, start - kept);
            kept = end;
        }
        remainder->append(text.data() + kept, text.size() - kept);
    }
    return result;
}

int32_t GetDefaultTextureIDForDimension(int dimension)
{
    // A dimension outside 0 to 5 answers 0, and the setter ignores it in the same way.
    return dimension >= 0 && dimension < 6 ? s_DefaultTextures[dimension] : 0;
}

void SetDefaultTextureIDForDimension(int dimension, int32_t textureID)
{
    if (dimension >= 0 && dimension < 6)
        s_DefaultTextures[dimension] = textureID;
}
