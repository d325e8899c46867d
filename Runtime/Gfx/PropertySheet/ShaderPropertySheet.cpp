/*
 * Stores shader property values in packed form: parallel arrays of name IDs, offsets and flags,
 * grouped by kind through a range table, over one byte buffer of values. Setters find a property
 * within its kind or add it, then write at its offset. Adding can move the buffer, so offsets are
 * held across additions and entries fetched afresh. A texture's scale and offset, texel size and
 * decode values live in separate vector properties that its TexEnv points to by offset. A sheet
 * can be written as one flat block and read back as arrays borrowing it.
 */
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Foundation/Hashing/MurmurHash.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"

namespace
{
bool RenderingLinear()
{
    return GetActiveColorSpace() == 1;
}

// Rounds the one-byte flags up to a multiple of 4, so that the values after them in the flat block
// start on a 4-byte boundary: 5 flags take 8 bytes, 4 take 4 and 0 take 0.
size_t FlagBytes(size_t count)
{
    return (count + 3) / 4 * 4;
}

// The required dimension of a texture property that takes any texture.
const int32_t kAnyTextureDimension = 5;

// Same layout as the texel vector in SetTextureFromID, texel width and height and then size in
// pixels, so a null texture reads as 1 by 1.
const float kNullTexelSize[4] = {1, 1, 1, 1};
// The decode values of a texture without HDR encoding in gamma space.
const float kDefaultDecodeValues[4] = {1, 0.01f, 0, 0};

// Layout stamps start at 1: 0 stands for no sheet with the lookups that keep them.
std::atomic<uint64_t> s_NextLayoutStamp{1};

// Relaxed order is enough: a stamp only has to be unique, and it orders no other memory between
// threads.
uint64_t NewLayoutStamp()
{
    return s_NextLayoutStamp.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// The function-local static is built on the first call, so hooks can be installed from static
// initialisers of any unit.
ShaderPropertySheetTextureHooks& GetShaderPropertySheetTextureHooks()
{
    static ShaderPropertySheetTextureHooks s_Hooks;
    return s_Hooks;
}

ShaderPropertySheet::ShaderPropertySheet(::MemoryLabel label)
    : m_Names(label), m_Offsets(label), m_Flags(label), m_Values(label), m_LayoutStamp(NewLayoutStamp())
{
}

// Delegating first gives the arrays the new label; CopyFrom then brings over contents, not the
// other sheet's label.
ShaderPropertySheet::ShaderPropertySheet(::MemoryLabel label, const ShaderPropertySheet& other)
    : ShaderPropertySheet(label)
{
    CopyFrom(other);
}

// Scans the names of all kinds, so it tells whether an ID is present but not as what. The setters
// look within a single kind, so one ID can be held under two kinds at once.
bool ShaderPropertySheet::HasProperty(int32_t nameID) const
{
    for (int32_t name : m_Names)
        if (name == nameID)
            return true;
    return false;
}

// Adds a property at the end of its kind's range without checking for duplicates, so callers look
// it up first. The insertion shifts the indices of later kinds, while the value goes to the end of
// the buffer and leaves existing offsets valid. Pointers and references into m_Values may dangle
// afterwards.
int ShaderPropertySheet::AddNewProperty(int32_t nameID, ShaderPropertyKind kind, int valueSize, uint8_t flags)
{
    // m_Ranges[k] is where kind k starts and m_Ranges[k + 1] where it ends. With ranges 0, 2, 3,
    // adding to kind 0 inserts at index 2 and leaves 0, 3, 4.
    size_t at = static_cast<size_t>(m_Ranges[kind + 1]);
    for (int k = kind + 1; k <= kShaderPropKindCount; ++k)
        ++m_Ranges[k];
    int offset = static_cast<int>(m_Values.size());
    m_Names.insert(m_Names.begin() + at, nameID);
    m_Offsets.insert(m_Offsets.begin() + at, offset);
    m_Flags.insert(m_Flags.begin() + at, flags);
    size_t newSize = m_Values.size() + static_cast<size_t>(valueSize);
    m_Values.reserve(newSize);
    m_Values.resize_fill(newSize, 0);
    // Names or offsets still over borrowed bytes can change unseen.
    m_LayoutStamp = m_Names.owns_data() && m_Offsets.owns_data() ? NewLayoutStamp() : kUnstampedLayout;
    return offset;
}

int ShaderPropertySheet::FindOrAdd(int32_t nameID, ShaderPropertyKind kind, int valueSize)
{
    int offset = FindOffset(kind, nameID);
    return offset >= 0 ? offset : AddNewProperty(nameID, kind, valueSize, 0);
}

// Finds or adds the vector that goes with a texture, named by appending the suffix: "_MainTex"
// with "_ST" gives "_MainTex_ST". A vector already set under that name is reused and marked as
// derived, its value unchanged; a new one starts as zeros. Returns the offset into the values, not
// the index.
int ShaderPropertySheet::AddDerivedVector(int32_t textureNameID, const char* suffix)
{
    FastPropertyName texture;
    texture.index = textureNameID;
    ScratchString name(texture.GetName());
    name += suffix;
    FastPropertyName derived;
    derived.Init(name.c_str());
    int32_t id = derived.index;
    int index = FindIndex(kShaderPropVector, id);
    if (index >= 0)
    {
        m_Flags[static_cast<size_t>(index)] |= kShaderPropDerived;
        return m_Offsets[static_cast<size_t>(index)];
    }
    return AddNewProperty(id, kShaderPropVector, 16, kShaderPropDerived);
}

// Adds a texture together with its three derived vectors. The caller must have found no such
// texture already.
int ShaderPropertySheet::AddTextureProperty(int32_t nameID, const TexEnv* declaredDefault)
{
    // The entry is built in a local because each derived vector added below can move the value
    // buffer. It is copied in once its own slot exists.
    TexEnv entry;
    if (declaredDefault != nullptr)
    {
        // The default's vector offsets are left out, because this sheet's own are filled in below.
        entry.textureID = declaredDefault->textureID;
        entry.dimension = declaredDefault->dimension;
        entry.requiredDimension = declaredDefault->requiredDimension;
        entry.defaultTexture = declaredDefault->defaultTexture;
    }
    const float scaleOffset[4] = {1, 1, 0, 0};
    entry.scaleOffsetVector = AddDerivedVector(nameID, "_ST");
    std::memcpy(FloatsAt(entry.scaleOffsetVector), scaleOffset, 16);
    entry.texelSizeVector = AddDerivedVector(nameID, "_TexelSize");
    std::memcpy(FloatsAt(entry.texelSizeVector), kNullTexelSize, 16);
    entry.decodeVector = AddDerivedVector(nameID, "_HDR");
    std::memcpy(FloatsAt(entry.decodeVector), kDefaultDecodeValues, 16);
    int offset = AddNewProperty(nameID, kShaderPropTexture, sizeof(TexEnv), 0);
    std::memcpy(m_Values.data() + offset, &entry, sizeof(TexEnv));
    return offset;
}

// The returned reference points into m_Values and holds only until the next property is added.
TexEnv& ShaderPropertySheet::GetOrAddTextureEntry(int32_t nameID)
{
    int offset = FindTextureOffset(nameID);
    if (offset < 0)
        offset = AddTextureProperty(nameID, nullptr);
    return EntryAt(offset);
}

void ShaderPropertySheet::SetFloat(int32_t nameID, bool isColor, float value)
{
    int index = FindIndex(kShaderPropFloat, nameID);
    int offset;
    uint8_t flags;
    if (index >= 0)
    {
        // The colour flag is sticky: a later call with isColor false leaves it set, and the value
        // is still converted as a colour.
        if (isColor)
            m_Flags[static_cast<size_t>(index)] |= kShaderPropColor;
        flags = m_Flags[static_cast<size_t>(index)];
        offset = m_Offsets[static_cast<size_t>(index)];
    }
    else
    {
        flags = isColor ? kShaderPropColor : 0;
        offset = AddNewProperty(nameID, kShaderPropFloat, 4, flags);
    }
    // Colours are stored in linear space when rendering is linear, and GetFloatAt converts them
    // back, so callers work in gamma values throughout.
    if ((flags & kShaderPropColor) && RenderingLinear())
        value = GammaToLinearSpace(value);
    std::memcpy(m_Values.data() + offset, &value, 4);
}

void ShaderPropertySheet::SetVector(int32_t nameID, float x, float y, float z, float w, bool isColor)
{
    int index = FindIndex(kShaderPropVector, nameID);
    int offset;
    uint8_t flags;
    if (index >= 0)
    {
        if (isColor)
            m_Flags[static_cast<size_t>(index)] |= kShaderPropColor;
        flags = m_Flags[static_cast<size_t>(index)];
        offset = m_Offsets[static_cast<size_t>(index)];
    }
    else
    {
        flags = isColor ? kShaderPropColor : 0;
        offset = AddNewProperty(nameID, kShaderPropVector, 16, flags);
    }
    if ((flags & kShaderPropColor) && RenderingLinear())
    {
        // The fourth component is stored as given; GetVectorAt likewise leaves it out of the
        // conversion back.
        x = GammaToLinearSpace(x);
        y = GammaToLinearSpace(y);
        z = GammaToLinearSpace(z);
    }
    const float values[4] = {x, y, z, w};
    std::memcpy(m_Values.data() + offset, values, 16);
}

// Changes one component and keeps the other three. For a missing vector those three come from the
// default, which SetVector converts by the same colour rule.
void ShaderPropertySheet::SetVectorComponent(int32_t nameID, int component, const ShaderVector4& defaultValue,
                                             bool isColor, float value)
{
    if (component < 0 || component > 3)
    {
        ErrorString("Vector component index out of range");
        return;
    }
    int index = FindIndex(kShaderPropVector, nameID);
    if (index < 0)
    {
        SetVector(nameID, defaultValue.x, defaultValue.y, defaultValue.z, defaultValue.w, isColor);
        // SetVector has inserted the property, so the index is looked up again to reach its flags
        // and offset.
        index = FindIndex(kShaderPropVector, nameID);
    }
    else if (isColor)
        m_Flags[static_cast<size_t>(index)] |= kShaderPropColor;
    size_t at = static_cast<size_t>(index);
    if ((m_Flags[at] & kShaderPropColor) && RenderingLinear() && component < 3)
        value = GammaToLinearSpace(value);
    // Components are 4 bytes apart: component 2 of a vector at offset 32 is written at byte 40.
    std::memcpy(m_Values.data() + m_Offsets[at] + component * 4, &value, 4);
}

void ShaderPropertySheet::SetMatrix(int32_t nameID, const float values[16])
{
    int offset = FindOrAdd(nameID, kShaderPropMatrix, 64);
    std::memcpy(m_Values.data() + offset, values, 64);
}

void ShaderPropertySheet::SetComputeBuffer(int32_t nameID, int32_t handle)
{
    int offset = FindOrAdd(nameID, kShaderPropBuffer, 4);
    std::memcpy(m_Values.data() + offset, &handle, 4);
}

// Puts a texture into its empty state: no ID, no dimension, and default texel size and decode
// values. The required dimension and the scale and offset stay as they were. On return the texel
// size and decode vectors both exist, which SetTextureFromID relies on.
void ShaderPropertySheet::UpdateNullTextureInfo(int textureOffset, int32_t nameID)
{
    EntryAt(textureOffset).textureID = 0;
    EntryAt(textureOffset).dimension = 0;
    if (EntryAt(textureOffset).texelSizeVector < 0)
    {
        // The new offset goes into a local first, and EntryAt is called after it, because
        // AddDerivedVector may have moved the buffer that holds the entry.
        int vector = AddDerivedVector(nameID, "_TexelSize");
        EntryAt(textureOffset).texelSizeVector = vector;
    }
    std::memcpy(FloatsAt(EntryAt(textureOffset).texelSizeVector), kNullTexelSize, 16);
    if (EntryAt(textureOffset).decodeVector < 0)
    {
        int vector = AddDerivedVector(nameID, "_HDR");
        EntryAt(textureOffset).decodeVector = vector;
    }
    std::memcpy(FloatsAt(EntryAt(textureOffset).decodeVector), kDefaultDecodeValues, 16);
}

// Takes the entry as an offset because adding a missing vector can move the buffer. A null
// texture, or a missing read hook, gives the empty state. The scale and offset are not touched
// here.
void ShaderPropertySheet::UpdateTextureInfo(int textureOffset, int32_t nameID, const Texture* texture,
                                            bool deviceSize)
{
    if (texture == nullptr)
    {
        UpdateNullTextureInfo(textureOffset, nameID);
        return;
    }
    const ShaderPropertySheetTextureHooks& hooks = GetShaderPropertySheetTextureHooks();
    if (hooks.readTexture == nullptr)
    {
        UpdateNullTextureInfo(textureOffset, nameID);
        return;
    }
    ShaderSheetTextureValues values;
    hooks.readTexture(*texture, deviceSize, RenderingLinear(), values);
    const int32_t textureID = values.textureID;
    const int32_t dimension = values.dimension;
    // This reference is used only up to the dimension check; past that point vectors may be added,
    // so the entry is fetched again by offset.
    TexEnv& entry = EntryAt(textureOffset);
    entry.textureID = textureID;
    entry.dimension = dimension;
    // A mismatch is reported but the texture stays assigned. Giving a cubemap (4) to a property
    // that requires 2D (2) logs the error and carries on, while an ID and dimension that are both
    // 0 count as no texture and are not checked.
    if ((textureID != 0 || dimension != 0) && entry.requiredDimension != kAnyTextureDimension &&
        entry.requiredDimension != dimension)
    {
        static const char* const kDimensionNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
        auto name = [](int value) { return value >= 0 && value <= 5 ? kDimensionNames[value] : "NONE"; };
        FastPropertyName property;
        property.index = nameID;
        EngineString message =
            FormatString("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                         name(dimension), name(entry.requiredDimension), property.GetName());
        ErrorString(message.c_str());
    }
    if (EntryAt(textureOffset).texelSizeVector < 0)
    {
        int vector = AddDerivedVector(nameID, "_TexelSize");
        EntryAt(textureOffset).texelSizeVector = vector;
    }
    std::memcpy(FloatsAt(EntryAt(textureOffset).texelSizeVector), values.texelSize, 16);
    if (EntryAt(textureOffset).decodeVector < 0)
    {
        int vector = AddDerivedVector(nameID, "_HDR");
        EntryAt(textureOffset).decodeVector = vector;
    }
    std::memcpy(FloatsAt(EntryAt(textureOffset).decodeVector), values.decode, 16);
}

void ShaderPropertySheet::SetTextureNoScaleOffset(int32_t nameID, const Texture* texture)
{
    // Called for its side effect of creating the entry; the offset is then looked up, since it
    // stays valid while UpdateTextureInfo adds vectors.
    GetOrAddTextureEntry(nameID);
    UpdateTextureInfo(FindTextureOffset(nameID), nameID, texture, true);
}

void ShaderPropertySheet::SetTextureWithScaleAndOffset(int32_t nameID, const Texture* texture,
                                                       const float scale[2], const float offset[2])
{
    SetTextureNoScaleOffset(nameID, texture);
    // The entry is fetched anew, as setting the texture may have moved the values.
    StoreScaleAndOffset(GetOrAddTextureEntry(nameID), nameID, scale, offset);
}

// Differs from SetTextureWithScaleAndOffset in passing false for deviceSize to the read hook.
void ShaderPropertySheet::SetTextureWithScaleAndOffsetFromData(int32_t nameID, const Texture* texture,
                                                               const float scale[2], const float offset[2])
{
    GetOrAddTextureEntry(nameID);
    UpdateTextureInfo(FindTextureOffset(nameID), nameID, texture, false);
    StoreScaleAndOffset(GetOrAddTextureEntry(nameID), nameID, scale, offset);
}

void ShaderPropertySheet::SetTextureScaleAndOffset(int32_t nameID, const float scale[2],
                                                   const float offset[2])
{
    StoreScaleAndOffset(GetOrAddTextureEntry(nameID), nameID, scale, offset);
}

void ShaderPropertySheet::StoreScaleAndOffset(TexEnv& entry, int32_t nameID, const float scale[2],
                                              const float offset[2])
{
    float values[4] = {scale[0], scale[1], offset[0], offset[1]};
    // Nearly neutral values are snapped to exact ones, as pairs: scale (1.0000005, 1) becomes (1,
    // 1), but (1.0000005, 2) is kept because one half is off. This gives a neutral transform a
    // single bit pattern, which matters because UpdateHash works on raw bytes. An offset of -0
    // likewise becomes 0.
    if (std::fabs(values[0] - 1.0f) <= 1e-6f && std::fabs(values[1] - 1.0f) <= 1e-6f)
        values[0] = values[1] = 1.0f;
    if (std::fabs(values[2]) <= 1e-6f && std::fabs(values[3]) <= 1e-6f)
        values[2] = values[3] = 0.0f;
    // Adding the vector may move the value buffer: keep the entry by offset.
    int entryOffset = static_cast<int>(reinterpret_cast<uint8_t*>(&entry) - m_Values.data());
    if (entry.scaleOffsetVector < 0)
    {
        int vector = AddDerivedVector(nameID, "_ST");
        EntryAt(entryOffset).scaleOffsetVector = vector;
    }
    std::memcpy(FloatsAt(EntryAt(entryOffset).scaleOffsetVector), values, 16);
}

// Assigns a texture known just by its ID, always as dimension 2. An ID of 0 leaves the property in
// the empty state.
void ShaderPropertySheet::SetTextureFromID(int32_t nameID, int32_t textureID, int width, int height,
                                           float texelWidth, float texelHeight)
{
    GetOrAddTextureEntry(nameID);
    int offset = FindTextureOffset(nameID);
    // Resets what the previous texture left behind and makes sure the texel size vector exists
    // before it is written below.
    UpdateNullTextureInfo(offset, nameID);
    if (textureID != 0)
    {
        EntryAt(offset).textureID = textureID;
        EntryAt(offset).dimension = 2;
        const float texel[4] = {texelWidth, texelHeight, static_cast<float>(width),
                                static_cast<float>(height)};
        std::memcpy(FloatsAt(EntryAt(offset).texelSizeVector), texel, 16);
    }
}

// Sets the ID and dimension alone: texel size and decode values are not updated, no derived
// vectors are made for a new property, and the dimension is not checked.
void ShaderPropertySheet::SetTextureInfo(int32_t nameID, int32_t textureID, int32_t dimension)
{
    int offset = FindOffset(kShaderPropTexture, nameID);
    if (offset < 0)
    {
        offset = AddNewProperty(nameID, kShaderPropTexture, sizeof(TexEnv), 0);
        // The zero fill from AddNewProperty will not do for an entry, because a vector offset of 0
        // passes the "< 0" tests as an existing vector. A default-built entry is written over it.
        TexEnv fresh;
        std::memcpy(m_Values.data() + offset, &fresh, sizeof(TexEnv));
    }
    TexEnv entry;
    std::memcpy(&entry, m_Values.data() + offset, sizeof(TexEnv));
    entry.textureID = textureID;
    entry.dimension = dimension;
    std::memcpy(m_Values.data() + offset, &entry, sizeof(TexEnv));
}

// Replaces the entry whole, vector offsets included, so those offsets must point into this sheet's
// values.
void ShaderPropertySheet::SetTextureEntry(int32_t nameID, const TexEnv& entry)
{
    GetOrAddTextureEntry(nameID);
    std::memcpy(m_Values.data() + FindTextureOffset(nameID), &entry, sizeof(TexEnv));
}

// The index is a position in the parallel arrays, as FindIndex gives it, not a name ID, and must
// lie in the float range. It goes stale when a property is added.
float ShaderPropertySheet::GetFloatAt(int index) const
{
    size_t at = static_cast<size_t>(index);
    float value;
    std::memcpy(&value, m_Values.data() + m_Offsets[at], 4);
    if ((m_Flags[at] & kShaderPropColor) && RenderingLinear())
        value = LinearToGammaSpace(value);
    return value;
}

ShaderVector4 ShaderPropertySheet::GetVectorAt(int index) const
{
    size_t at = static_cast<size_t>(index);
    ShaderVector4 value;
    std::memcpy(&value, m_Values.data() + m_Offsets[at], 16);
    if ((m_Flags[at] & kShaderPropColor) && RenderingLinear())
    {
        value.x = LinearToGammaSpace(value.x);
        value.y = LinearToGammaSpace(value.y);
        value.z = LinearToGammaSpace(value.z);
    }
    return value;
}

// Removes all properties. Keeping the storage saves allocations when the sheet is refilled, but is
// done only where the arrays own their memory. Either way the new stamp makes lookups kept for the
// old layout miss.
void ShaderPropertySheet::Clear(bool keepStorage)
{
    for (int32_t& range : m_Ranges)
        range = 0;
    if (keepStorage && m_Names.owns_data() && m_Offsets.owns_data() && m_Flags.owns_data())
    {
        m_Names.clear();
        m_Offsets.clear();
        m_Flags.clear();
        m_Values.clear();
    }
    else
    {
        // Borrowed storage is dropped, never freed, by the arrays.
        m_Names = dynamic_array<int32_t>(m_Names.label());
        m_Offsets = dynamic_array<int32_t>(m_Offsets.label());
        m_Flags = dynamic_array<uint8_t>(m_Flags.label());
        m_Values = dynamic_array<uint8_t>(m_Values.label());
    }
    m_Hash = 0;
    m_LayoutStamp = NewLayoutStamp();
}

// Makes room in the three per-property arrays; the value buffer is not reserved, since its size
// depends on the kinds.
void ShaderPropertySheet::ReserveProperties(int count)
{
    size_t n = static_cast<size_t>(count);
    m_Names.reserve(n);
    m_Offsets.reserve(n);
    m_Flags.reserve(n);
}

void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& other)
{
    if (&other == this)
        return;
    std::memcpy(m_Ranges, other.m_Ranges, sizeof(m_Ranges));
    m_Names.assign(other.m_Names.begin(), other.m_Names.end());
    m_Offsets.assign(other.m_Offsets.begin(), other.m_Offsets.end());
    m_Flags.assign(other.m_Flags.begin(), other.m_Flags.end());
    m_Values.assign(other.m_Values.begin(), other.m_Values.end());
    m_Hash = other.m_Hash;
    // The copied hash still fits the equal contents, but the stamp is fresh: the two sheets can
    // change separately from here on.
    m_LayoutStamp = NewLayoutStamp();
}

// Chains the four arrays by seeding each hash with the previous result, so a change in any of them
// alters the final value. Setters do not call this, so it has to be run after the last change. An
// empty sheet hashes to 0.
void ShaderPropertySheet::UpdateHash()
{
    size_t count = static_cast<size_t>(GetPropertyCount());
    if (count == 0)
    {
        m_Hash = 0;
        return;
    }
    uint32_t hash = MurmurHash2A(m_Names.data(), 4 * count, 0x9747B28Cu);
    hash = MurmurHash2A(m_Offsets.data(), 4 * count, hash);
    hash = MurmurHash2A(m_Flags.data(), count, hash);
    m_Hash = MurmurHash2A(m_Values.data(), m_Values.size(), hash);
}

// The exact size WriteFlat produces; 28 is the range table plus the trailing hash. Three
// properties with 84 bytes of values take 28 + 24 + 4 + 84 = 140.
size_t ShaderPropertySheet::GetMemoryUsage() const
{
    size_t count = static_cast<size_t>(GetPropertyCount());
    return 28 + 8 * count + FlagBytes(count) + m_Values.size();
}

// Writes ranges, names, offsets, padded flags, values and hash, in that order. The destination
// must hold GetMemoryUsage() bytes, and the hash is written as last computed.
void ShaderPropertySheet::WriteFlat(void* destination) const
{
    size_t count = static_cast<size_t>(GetPropertyCount());
    uint8_t* out = static_cast<uint8_t*>(destination);
    std::memcpy(out, m_Ranges, sizeof(m_Ranges));
    out += sizeof(m_Ranges);
    if (count > 0)
    {
        std::memcpy(out, m_Names.data(), 4 * count);
        std::memcpy(out + 4 * count, m_Offsets.data(), 4 * count);
        std::memcpy(out + 8 * count, m_Flags.data(), count);
    }
    out += 8 * count + FlagBytes(count);
    if (!m_Values.empty())
        std::memcpy(out, m_Values.data(), m_Values.size());
    out += m_Values.size();
    std::memcpy(out, &m_Hash, 4);
}

// Points the arrays into the block instead of copying it, so the block must outlive their use. The
// size must be the one GetMemoryUsage gave, because the hash is taken from the last 4 bytes and
// the values fill whatever lies before it. A block that fails the checks leaves the sheet empty.
void ShaderPropertySheet::ReadFlatBorrowed(const void* source, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    // The ranges and the hash at the end are read only once the size holds them.
    if (source == nullptr || size < sizeof(m_Ranges) + 4)
    {
        ErrorString("Flat property sheet does not fit its size");
        Clear(false);
        return;
    }
    std::memcpy(m_Ranges, in, sizeof(m_Ranges));
    size_t count = static_cast<size_t>(m_Ranges[kShaderPropKindCount]);
    // Written by our own command stream; the check is a few compares.
    bool ordered = m_Ranges[0] == 0;
    for (int k = 0; k < kShaderPropKindCount; ++k)
        ordered = ordered && m_Ranges[k] <= m_Ranges[k + 1];
    // Ranges that start at 0 and never fall cannot be negative, so the count is used in the size
    // sum only once it is known to be sensible.
    if (!ordered || 28 + 8 * count + FlagBytes(count) > size)
    {
        ErrorString("Flat property sheet does not fit its size");
        Clear(false);
        return;
    }
    uint8_t* base = const_cast<uint8_t*>(in) + sizeof(m_Ranges);
    m_Names.set_borrowed(reinterpret_cast<int32_t*>(base), count);
    m_Offsets.set_borrowed(reinterpret_cast<int32_t*>(base + 4 * count), count);
    m_Flags.set_borrowed(base + 8 * count, count);
    // For the 140-byte block of three properties, the values run from byte 52 to byte 136, which
    // is 84 bytes.
    uint8_t* values = base + 8 * count + FlagBytes(count);
    uint8_t* end = const_cast<uint8_t*>(in) + size - 4;
    m_Values.set_borrowed(values, static_cast<size_t>(end - values));
    std::memcpy(&m_Hash, end, 4);
    // The block can be rewritten without the sheet noticing, so no stamp can vouch for its layout.
    m_LayoutStamp = kUnstampedLayout;
}

namespace
{
ShaderPassContext* s_GlobalPassContext = nullptr;

void CreateGlobalPassContext(void*)
{
    if (s_GlobalPassContext == nullptr)
    {
        // Placement new into 16-byte aligned memory is why DestroyGlobalPassContext calls the
        // destructor itself before freeing.
        void* memory = ORVEX_MALLOC_ALIGNED(kMemShader, sizeof(ShaderPassContext), 16);
        s_GlobalPassContext = new (memory) ShaderPassContext();
        s_GlobalPassContext->stencil = true;
    }
}

void DestroyGlobalPassContext(void*)
{
    if (s_GlobalPassContext == nullptr)
        return;
    s_GlobalPassContext->~ShaderPassContext();
    ORVEX_FREE(kMemShader, s_GlobalPassContext);
    s_GlobalPassContext = nullptr;
}

InitAndCleanupRegistration s_GlobalPassContextRegistration(&CreateGlobalPassContext,
                                                           &DestroyGlobalPassContext, -1);
} // namespace

// Creates the context on demand, so callers that run before the start-up callback get it too; that
// callback then finds it and leaves it alone.
ShaderPassContext& GlobalPassContext()
{
    if (s_GlobalPassContext == nullptr)
        CreateGlobalPassContext(nullptr);
    return *s_GlobalPassContext;
}

// Stores the ID and dimension first, so a mismatch is logged but not refused. A required dimension
// of 5 accepts any texture, and clearing with two zeros is never reported.
void TexEnv::SetTextureInfo(int32_t inTextureID, int32_t inDimension, const char* propertyName)
{
    textureID = inTextureID;
    dimension = inDimension;
    if (inTextureID == 0 && inDimension == 0)
        return;
    if (requiredDimension == 5 || requiredDimension == inDimension)
        return;
    static const char* const kDimensionNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    auto name = [](int32_t value) { return value >= 0 && value <= 5 ? kDimensionNames[value] : "unknown"; };
    const EngineString message =
        FormatString("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                     name(inDimension), name(requiredDimension), propertyName != nullptr ? propertyName : "");
    ErrorString(message.c_str());
}
