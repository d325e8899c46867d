/*
 * Orders the render loops' draws: comparators for index lists into an object queue, and a
 * key-based sort for the forward loop's pass entries. The deferred and pre-pass comparators share
 * a prefix of keys and then part ways on material, distance and extra key. For forward passes,
 * SortForwardPasses writes one fixed-width bit string per entry whose unsigned order follows the
 * matching forward comparator, then squeezes out the bits that do not vary so that most work is
 * done on 64-bit integers. The comparators and WriteForwardPassSortKey spell out the same field
 * order twice, so a change to one has to be made in the other. The queue itself is only read;
 * indices or pass entries are what move.
 */
#include "Runtime/RenderLoops/RenderObjectSorting.h"

#include <bit>
#include <functional>

#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"

namespace
{
// -1, 0 or 1 for a before b, equal, a after b.
template <class V> int Order(V a, V b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Null counts as ID 0, so entries without a shader or material still have a fixed place: after
// negative IDs and before positive ones. Ordering by ID rather than by pointer keeps the result
// independent of memory addresses.
int32_t InstanceID(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Keys shared by the deferred and pre-pass orders up to the batching key.
int CompareQueueKeys(const RenderObjectData& a, const RenderObjectData& b, bool opaqueSort)
{
    // The first key that differs decides; a zero result falls through to the next one.
    if (int o = Order(a.sortingKey, b.sortingKey))
        return o;
    if (int o = Order(a.queueIndex, b.queueIndex))
        return o;
    // The bucket stands ahead of the lightmap and batching keys, so those group draws only within
    // one distance bucket. The exact distance is left to the callers, as a late tie-break.
    if (opaqueSort)
        if (int o = Order(SortDistanceBucket(a.distance), SortDistanceBucket(b.distance)))
            return o;
    if (int o = Order(a.lightmapIndex, b.lightmapIndex))
        return o;
    // The operands are swapped, which makes batch keys descend as signed numbers: 5 comes before
    // 0, and 0xFFFFFFFF, read as -1, comes after 0.
    return Order(static_cast<int32_t>(b.staticBatchKey), static_cast<int32_t>(a.staticBatchKey));
}
} // namespace

// Takes positions in the queue, not entries. After the shared keys, draws of one material go by
// descending distance value, and different materials go by instance ID. Entries that tie on
// everything compare equal in both directions, so their relative order is up to the sort.
bool CompareDeferredObjects::operator()(int32_t ia, int32_t ib) const
{
    const RenderObjectData& a = queue[ia];
    const RenderObjectData& b = queue[ib];
    if (int o = CompareQueueKeys(a, b, opaqueSort))
        return o < 0;
    if (a.material == b.material)
        return b.distance < a.distance;
    return InstanceID(a.material) < InstanceID(b.material);
}

// Unlike the deferred order, this one goes on to distance and the extra key, both descending, even
// when two different materials yield the same ID.
bool ComparePrePassObjects::operator()(int32_t ia, int32_t ib) const
{
    const RenderObjectData& a = queue[ia];
    const RenderObjectData& b = queue[ib];
    if (int o = CompareQueueKeys(a, b, opaqueSort))
        return o < 0;
    if (a.material != b.material)
        if (int o = Order(InstanceID(a.material), InstanceID(b.material)))
            return o < 0;
    if (int o = Order(b.distance, a.distance))
        return o < 0;
    return b.extraSortKey < a.extraSortKey;
}

// Reorders only the index list, by the pre-pass order. Each index must be a valid position in the
// queue, and the queue must not change while the sort runs, since the comparator reads it through
// a raw pointer.
void SortRenderObjectsParallel(const RenderObjectData* queue, int32_t* indices, size_t count, bool opaqueSort,
                               int maxJobs)
{
    ParallelIntroSort(indices, indices + count, ComparePrePassObjects{queue, opaqueSort}, maxJobs);
}

// Groups by shader, material and pass before looking at the exact distance, so draws sharing state
// end up adjacent within a bucket. Returns true only when a strictly precedes b, as the sort
// requires.
bool CompareForwardOpaquePasses::operator()(const ForwardPassEntry& pa, const ForwardPassEntry& pb) const
{
    const RenderObjectData& a = queue[pa.objectIndex];
    const RenderObjectData& b = queue[pb.objectIndex];
    if (int o = Order(a.sortingKey, b.sortingKey))
        return o < 0;
    if (int o = Order(a.queueIndex, b.queueIndex))
        return o < 0;
    // Swapped operands put entries with the first-pass flag ahead of those without it, within the
    // same sorting key and queue index.
    if (int o = Order(pb.key & kForwardPassFirst, pa.key & kForwardPassFirst))
        return o < 0;
    if (opaqueSort)
        if (int o = Order(SortDistanceBucket(a.distance), SortDistanceBucket(b.distance)))
            return o < 0;
    if (int o = Order(a.lightmapIndex, b.lightmapIndex))
        return o < 0;
    if (int o = Order(static_cast<int32_t>(b.staticBatchKey), static_cast<int32_t>(a.staticBatchKey)))
        return o < 0;
    if (a.shader != b.shader)
        return InstanceID(a.shader) < InstanceID(b.shader);
    if (a.material != b.material)
        return InstanceID(a.material) < InstanceID(b.material);
    if (int o = Order(ForwardPassIndex(pa), ForwardPassIndex(pb)))
        return o < 0;
    if (int o = Order(b.distance, a.distance))
        return o < 0;
    if (int o = Order(b.extraSortKey, a.extraSortKey))
        return o < 0;
    // The object index settles what is left, so only entries of the same object with the same flag
    // and pass index can still tie.
    return pa.objectIndex < pb.objectIndex;
}

// Distance, extra key and material index come right after the queue index here, because blended
// draws depend on their drawing order. The batching and state keys only decide between entries
// that already agree on those.
bool CompareForwardTransparentPasses::operator()(const ForwardPassEntry& pa, const ForwardPassEntry& pb) const
{
    const RenderObjectData& a = queue[pa.objectIndex];
    const RenderObjectData& b = queue[pb.objectIndex];
    if (int o = Order(a.sortingKey, b.sortingKey))
        return o < 0;
    if (int o = Order(a.queueIndex, b.queueIndex))
        return o < 0;
    if (int o = Order(a.distance, b.distance))
        return o < 0;
    if (int o = Order(a.extraSortKey, b.extraSortKey))
        return o < 0;
    if (int o = Order(a.materialIndex, b.materialIndex))
        return o < 0;
    if (int o = Order(pb.key & kForwardPassFirst, pa.key & kForwardPassFirst))
        return o < 0;
    if (opaqueSort)
        if (int o = Order(SortDistanceBucket(a.distance), SortDistanceBucket(b.distance)))
            return o < 0;
    if (int o = Order(a.lightmapIndex, b.lightmapIndex))
        return o < 0;
    if (int o = Order(static_cast<int32_t>(b.staticBatchKey), static_cast<int32_t>(a.staticBatchKey)))
        return o < 0;
    if (int o = Order(InstanceID(a.shader), InstanceID(b.shader)))
        return o < 0;
    if (int o = Order(InstanceID(a.material), InstanceID(b.material)))
        return o < 0;
    if (int o = Order(ForwardPassIndex(pa), ForwardPassIndex(pb)))
        return o < 0;
    return pa.objectIndex < pb.objectIndex;
}

namespace
{
// Appends fields of up to 32 bits to a 320-bit string, most significant
// first.
class SortKeyWriter
{
public:
    // The caller's array must hold five words; they are cleared first because Put only ORs bits
    // in.
    explicit SortKeyWriter(uint64_t* words) : m_Words(words)
    {
        for (int i = 0; i < 5; ++i)
            m_Words[i] = 0;
    }

    // The value must fit in the given number of bits: nothing is masked, so a larger one would
    // spill into the fields written before it.
    void Put(uint64_t value, int bits)
    {
        const int word = m_Position / 64;
        const int room = 64 - m_Position % 64;
        if (bits <= room)
            m_Words[word] |= value << (room - bits);
        else
        {
            // A field crossing a word boundary is split, high part first. With 32 bits at position
            // 57, 7 bits have room: value >> 25 ends word 0 and value << 39 starts word 1.
            m_Words[word] |= value >> (bits - room);
            m_Words[word + 1] |= value << (64 - (bits - room));
        }
        m_Position += bits;
    }

    int Position() const { return m_Position; }

private:
    uint64_t* m_Words;
    int m_Position = 0;
};

// Flipping the sign bit makes unsigned order match signed order: -1 becomes 0x7FFFFFFF and 0
// becomes 0x80000000.
uint32_t AscendingSigned(int32_t value)
{
    return static_cast<uint32_t>(value) ^ 0x80000000u;
}

uint32_t AscendingInt16(int16_t value)
{
    return static_cast<uint16_t>(value) ^ 0x8000u;
}

// Float bits that order as the values do (-0 and +0 alike).
uint32_t AscendingFloat(float value)
{
    // Negative zero equals zero here and is replaced by +0. Otherwise the two would get different
    // bits and order entries that the comparators treat as equal in distance.
    if (value == 0.0f)
        value = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // Negative values grow in magnitude as their bits grow, so all their bits are inverted; the
    // others just move above them. -2 gives 0x3FFFFFFF, -1 gives 0x407FFFFF and 1 gives
    // 0xBF800000.
    return (bits & 0x80000000u) != 0 ? ~bits : (bits | 0x80000000u);
}
} // namespace

namespace
{
// Writes an entry's key into `words` and returns the bit position of its
// last field, the object index. Inlined into the sort's key loop, so that
// the field positions fold to constants and the key is written once, in
// place.
[[gnu::always_inline]] inline int WriteForwardPassSortKey(const RenderObjectData* queue,
                                                          const ForwardPassEntry& entry, bool opaque,
                                                          bool opaqueSort, uint64_t* words)
{
    const RenderObjectData& object = queue[entry.objectIndex];
    SortKeyWriter writer(words);
    const uint32_t notFirst = (entry.key & kForwardPassFirst) != 0 ? 0u : 1u;
    // Without opaqueSort the bucket is the same zero for each entry, so it orders nothing, just as
    // the comparators skip it.
    const uint32_t bucket = opaqueSort ? SortDistanceBucket(object.distance) : 0u;
    writer.Put(object.sortingKey, 32);
    writer.Put(AscendingInt16(object.queueIndex), 16);
    // The opaque fields take 241 bits and the transparent ones 257; with the 32-bit object index
    // that makes 273 and 289, within the 320 available. A new or wider field has to keep to that
    // limit.
    if (opaque)
    {
        writer.Put(notFirst, 1);
        writer.Put(bucket, 8);
        writer.Put(object.lightmapIndex, 32);
        // Complementing an ascending field turns it into a descending one, matching the swapped
        // operands in the comparators.
        writer.Put(~AscendingSigned(static_cast<int32_t>(object.staticBatchKey)), 32);
        writer.Put(AscendingSigned(InstanceID(object.shader)), 32);
        writer.Put(AscendingSigned(InstanceID(object.material)), 32);
        writer.Put(static_cast<uint32_t>(ForwardPassIndex(entry)), 8);
        writer.Put(~AscendingFloat(object.distance), 32);
        // The complement is computed as an int, so it is cut back to 16 bits; the extended upper
        // bits would otherwise overwrite earlier fields.
        writer.Put(static_cast<uint16_t>(~object.extraSortKey), 16);
    }
    else
    {
        writer.Put(AscendingFloat(object.distance), 32);
        writer.Put(object.extraSortKey, 16);
        writer.Put(AscendingInt16(object.materialIndex), 16);
        writer.Put(notFirst, 1);
        writer.Put(bucket, 8);
        writer.Put(object.lightmapIndex, 32);
        writer.Put(~AscendingSigned(static_cast<int32_t>(object.staticBatchKey)), 32);
        writer.Put(AscendingSigned(InstanceID(object.shader)), 32);
        writer.Put(AscendingSigned(InstanceID(object.material)), 32);
        writer.Put(static_cast<uint32_t>(ForwardPassIndex(entry)), 8);
    }
    const int objectIndexPosition = writer.Position();
    writer.Put(AscendingSigned(entry.objectIndex), 32);
    return objectIndexPosition;
}
} // namespace

// Builds the full key of a single entry, object index included, with the same writer the bulk sort
// uses.
ForwardPassSortKey MakeForwardPassSortKey(const RenderObjectData* queue, const ForwardPassEntry& entry,
                                          bool opaque, bool opaqueSort)
{
    ForwardPassSortKey key;
    WriteForwardPassSortKey(queue, entry, opaque, opaqueSort, key.words);
    return key;
}

namespace
{
// Lists up to this long are radix sorted on the calling thread; longer ones
// go to the parallel sort.
constexpr size_t kForwardRadixSortMax = 8192;

// One run of bits of a key word that some entry changes: [low, low + width).
struct VaryingBits
{
    int word;
    int low;
    int width;
};

// Least-significant-digit radix sort over the bytes that differ somewhere.
// The counts of all those bytes are taken in one pass over the values.
void RadixSort(uint64_t* values, uint64_t* scratch, size_t count, uint64_t differing)
{
    int shifts[8];
    int digitCount = 0;
    // A byte that is equal in all values cannot change the order, so it costs no pass. If none
    // differs, the values stay as they are.
    for (int shift = 0; shift < 64; shift += 8)
        if (((differing >> shift) & 0xFF) != 0)
            shifts[digitCount++] = shift;
    uint32_t offsets[8][256] = {};
    for (size_t i = 0; i < count; ++i)
    {
        const uint64_t value = values[i];
        for (int d = 0; d < digitCount; ++d)
            ++offsets[d][(value >> shifts[d]) & 0xFF];
    }
    uint64_t* from = values;
    uint64_t* to = scratch;
    for (int d = 0; d < digitCount; ++d)
    {
        const int shift = shifts[d];
        uint32_t sum = 0;
        // Turns counts into start positions: counts 3, 0, 2 become 0, 3, 3.
        for (uint32_t& offset : offsets[d])
        {
            const uint32_t n = offset;
            offset = sum;
            sum += n;
        }
        // Values are placed front to back, so equal digits keep the order of the previous passes.
        // Sorting from the lowest byte up relies on that.
        for (size_t i = 0; i < count; ++i)
            to[offsets[d][(from[i] >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    // Each pass swaps the two buffers, so after an odd number of passes the result lies in scratch
    // and is copied back.
    if (from != values)
        std::memcpy(values, from, count * sizeof(uint64_t));
}
} // namespace

// Sorts the passes in place by their forward key. The buffers are overwritten on each call and
// must not be shared by sorts running at the same time.
void SortForwardPasses(const RenderObjectData* queue, ForwardPassEntry* passes, size_t count, bool opaque,
                       bool opaqueSort, ForwardPassSortBuffers& buffers, int maxJobs)
{
    // Besides saving work, this guarantees that keys[0] exists and that count - 1 below does not
    // wrap around.
    if (count < 2)
        return;
    buffers.keys.resize_uninitialized(count);
    buffers.entries.resize_uninitialized(count);
    ForwardPassSortKey* keys = buffers.keys.data();
    uint64_t varying[5] = {};
    int objectIndexPosition = 0;
    bool objectsInOrder = true;
    for (size_t i = 0; i < count; ++i)
    {
        objectIndexPosition = WriteForwardPassSortKey(queue, passes[i], opaque, opaqueSort, keys[i].words);
        buffers.entries[i] = passes[i];
        // Comparing with the first key is enough: a bit on which two entries differ must differ
        // from the first key in one of them.
        for (int w = 0; w < 5; ++w)
            varying[w] |= keys[i].words[w] ^ keys[0].words[w];
        // Repeated indices, as with several passes of one object, still count as in order.
        if (i > 0 && passes[i].objectIndex < passes[i - 1].objectIndex)
            objectsInOrder = false;
    }

    // The span of each word that holds all of its changing bits; the bits
    // left out are the same for every entry and order nothing.
    auto findSpans = [](const uint64_t(&bits)[5], VaryingBits(&spans)[5], int& spanCount)
    {
        spanCount = 0;
        int total = 0;
        for (int w = 0; w < 5; ++w)
        {
            if (bits[w] == 0)
                continue;
            const int low = std::countr_zero(bits[w]);
            // For changing bits 0xF10, low is 4 and the highest set bit is 11, giving a width of
            // 8. Constant bits inside the span are kept.
            const int width = 64 - std::countl_zero(bits[w]) - low;
            spans[spanCount++] = VaryingBits{w, low, width};
            total += width;
        }
        return total;
    };
    VaryingBits spans[5];
    int spanCount = 0;
    int keyBits = findSpans(varying, spans, spanCount);
    // Enough bits for the largest position: 1000 entries need 10, which leaves 54 for the key.
    const int indexBits = static_cast<int>(std::bit_width(count - 1));
    // The packed keys end in the entry's position. When the list holds its
    // objects in order, the position already orders entries that differ
    // only in the object index (the key's last field): that field is left
    // out of the packed keys, which then take fewer radix passes.
    if (objectsInOrder)
    {
        uint64_t withoutObjects[5];
        for (int w = 0; w < 5; ++w)
        {
            // Clips the 32-bit index field to this word. In the opaque layout it starts at bit
            // 241, so word 3 holds 15 bits of it at the bottom and word 4 holds 17 at the top.
            const int from = std::max(objectIndexPosition, 64 * w);
            const int to = std::min(objectIndexPosition + 32, 64 * (w + 1));
            uint64_t field = 0;
            if (from < to)
            {
                const int width = to - from;
                const uint64_t ones = width == 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1;
                // Bits are written most significant first.
                field = ones << (64 * (w + 1) - to);
            }
            withoutObjects[w] = varying[w] & ~field;
        }
        VaryingBits narrower[5];
        int narrowerCount = 0;
        const int narrowerBits = findSpans(withoutObjects, narrower, narrowerCount);
        if (narrowerBits < keyBits)
        {
            std::copy(narrower, narrower + narrowerCount, spans);
            spanCount = narrowerCount;
            keyBits = narrowerBits;
        }
    }
    if (keyBits + indexBits <= 64)
    {
        buffers.packed.resize_uninitialized(count);
        uint64_t* packed = buffers.packed.data();
        for (size_t i = 0; i < count; ++i)
        {
            uint64_t value = 0;
            // Spans are joined in word order, so the more significant key bits stay on top and the
            // packed integers compare like the full keys.
            for (int k = 0; k < spanCount; ++k)
            {
                const VaryingBits& span = spans[k];
                const uint64_t bits = keys[i].words[span.word] >> span.low;
                value = span.width == 64 ? bits
                                         : (value << span.width) | (bits & ((uint64_t(1) << span.width) - 1));
            }
            // The position in the low bits makes each value unique. Entries with equal keys
            // therefore keep their incoming order, and the radix and parallel sorts give the same
            // result.
            packed[i] = indexBits == 0 ? value : (value << indexBits) | static_cast<uint64_t>(i);
        }
        if (count <= kForwardRadixSortMax)
        {
            uint64_t differing = 0;
            for (size_t i = 0; i < count; ++i)
                differing |= packed[i] ^ packed[0];
            buffers.scratch.resize_uninitialized(count);
            RadixSort(packed, buffers.scratch.data(), count, differing);
        }
        else
            ParallelIntroSort(packed, packed + count, std::less<uint64_t>(), maxJobs);
        const uint64_t indexMask = indexBits == 0 ? 0 : (uint64_t(1) << indexBits) - 1;
        // Reads from the copy in buffers.entries, because passes is being overwritten along the
        // way.
        for (size_t i = 0; i < count; ++i)
            passes[i] = buffers.entries[static_cast<size_t>(packed[i] & indexMask)];
        return;
    }

    // The varying bits and position do not fit in 64 bits, so positions are sorted against the
    // full keys, which stay where they are.
    buffers.order.resize_uninitialized(count);
    uint32_t* order = buffers.order.data();
    for (size_t i = 0; i < count; ++i)
        order[i] = static_cast<uint32_t>(i);
    ParallelIntroSort(order, order + count, CompareForwardPassSortKeys{keys}, maxJobs);
    for (size_t i = 0; i < count; ++i)
        passes[i] = buffers.entries[order[i]];
}
