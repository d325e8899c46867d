// Runs of plain fields read as one copy: wherever the object starts in the
// reader's blocks (so that runs cross block ends at every field), the cached
// read leaves the object exactly as the field-by-field read of an uncached
// list does, and consumes the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Mono/ScriptFields/ScriptCommandCache.h"
#include "Runtime/Mono/tests/ScriptFields/ScriptFieldTestSupport.h"

using namespace script_test;

namespace
{
// Mixes 4-byte numbers, 12-byte vectors, adjacent booleans and 8-byte doubles, with no references,
// so two objects can be compared by their bytes. FieldBytes and FieldByteCount rely on a being the
// first field and m the last; a field added outside that span would escape the comparison.
class PlainRuns : public MonoBehaviour
{
    ZEMBLA_CLASS(PlainRuns, MonoBehaviour)
public:
    int32_t a;
    int32_t b;
    float c;
    uint32_t d;
    Vector3 e;
    Vector3 f;
    bool g;
    bool g2;
    bool g3;
    int32_t h;
    float i;
    double j;
    double k;
    Vector4 l;
    Quaternion m;
};
inline void ZemblaDescribe(ClassBuilder<PlainRuns>& c)
{
    c.Name("AppScripts", "PlainRuns").Image("AppScripts").Flags(kScriptClassFlags);
    ZEMBLA_FIELD(c, PlainRuns, a, kFieldAttrPublic);
    ZEMBLA_FIELD(c, PlainRuns, b, kFieldAttrPublic);
    ZEMBLA_FIELD(c, PlainRuns, c, kFieldAttrPublic);
    ZEMBLA_FIELD(c, PlainRuns, d, kFieldAttrPublic);
    ZEMBLA_FIELD(c, PlainRuns, e, kFieldAttrPublic);
    ZEMBLA_FIELD(c, PlainRuns, f, kFieldAttrPublic);
    ZEMBLA_FIELD(c, PlainRuns, g, kFieldAttrPublic);
    ZEMBLA_FIELD(c, PlainRuns, g2, kFieldAttrPublic);
    ZEMBLA_FIELD(c, PlainRuns, g3, kFieldAttrPublic);
    ZEMBLA_FIELD(c, PlainRuns, h, kFieldAttrPublic);
    ZEMBLA_FIELD(c, PlainRuns, i, kFieldAttrPublic);
    ZEMBLA_FIELD(c, PlainRuns, j, kFieldAttrPublic);
    ZEMBLA_FIELD(c, PlainRuns, k, kFieldAttrPublic);
    ZEMBLA_FIELD(c, PlainRuns, l, kFieldAttrPublic);
    ZEMBLA_FIELD(c, PlainRuns, m, kFieldAttrPublic);
}

class ScriptFieldRunTests : public ::testing::Test
{
protected:
    // Runs before each test, but only the first call in the process starts the runtime.
    void SetUp() override { StartScriptRuntime(); }
};

// The object's stored bytes behind `lead` bytes of filler, read back from
// behind the filler.
uint64_t ReadBehindLead(const std::vector<uint8_t>& stored, size_t lead, PlainRuns* into,
                        MonoScriptCache* cache)
{
    // The filler shifts where the object starts: with lead 5 its first byte is at index 5 of the
    // first block.
    std::vector<uint8_t> bytes(lead, 0xEE);
    bytes.insert(bytes.end(), stored.begin(), stored.end());
    BlockMemoryCacheWriter writer(kMemSerialization);
    CacheCursorWriter cursor;
    cursor.InitWrite(writer);
    cursor.WriteLarge(bytes.data(), bytes.size());
    cursor.CompleteWriting();
    StreamRead reader;
    MemoryCacherReadBlocks blocks(writer.GetCacheBlocks(), static_cast<int32_t>(bytes.size()),
                                  BlockMemoryCacheWriter::kBlockSize);
    // The range covers filler and object together, so Skip moves to the object and the end
    // position returned below counts from the start of the filler.
    reader.GetCachedReader().InitRead(blocks, 0, bytes.size());
    reader.GetCachedReader().Skip(lead);
    // A null cache gives the field-by-field read that the cached read is compared with.
    TransferScriptObject(reader, AsScripting(into), ClassOf<PlainRuns>(), cache);
    return reader.GetCachedReader().EndRead();
}

const uint8_t* FieldBytes(const PlainRuns* object)
{
    // Starting at a leaves out the object header and the base class fields, which need not be
    // equal in two objects.
    return reinterpret_cast<const uint8_t*>(&object->a);
}
// From the first field to the end of the last.
size_t FieldByteCount(const PlainRuns* object)
{
    // The span includes padding, such as the byte between g3 and h, so comparing it also needs
    // equal padding in both objects.
    return static_cast<size_t>(reinterpret_cast<const uint8_t*>(&object->m + 1) - FieldBytes(object));
}
} // namespace

TEST_F(ScriptFieldRunTests, RunsReadTheSameFieldsAtEveryBlockOffset)
{
    MonoScriptCache cache(ClassOf<PlainRuns>());
    const SerializationCommandList* list = GetScriptCommandList(&cache, kScriptTransferStreamRead);
    ASSERT_NE(list, nullptr);
    const ScriptCommandCache::Slot* slot = GetScriptCommandSlot(&cache, kScriptTransferStreamRead);
    ASSERT_NE(slot, nullptr);
    // Without runs both reads in the loop below would go field by field, and their agreement would
    // prove nothing.
    ASSERT_FALSE(slot->runs.empty()) << "back-to-back plain fields form runs";
    bool booleanRun = false;
    // Looks for the run made of g, g2 and g3, hence the count of 3.
    for (const ScriptFieldRun& run : slot->runs)
        booleanRun = booleanRun || (run.booleans && run.count == 3);
    EXPECT_TRUE(booleanRun) << "and so do back-to-back booleans";

    PlainRuns* source = NewScript<PlainRuns>();
    source->a = 1;
    source->b = -2;
    source->c = 3.5f;
    source->d = 0xDEADBEEFu;
    source->e = Vector3{1, 2, 3};
    source->f = Vector3{4, 5, 6};
    source->g = true;
    source->g2 = false;
    source->g3 = true;
    source->h = 7;
    source->i = 8.25f;
    // One third has no exact binary form, so its mantissa bytes are filled and a lost or shifted
    // byte shows.
    source->j = 1.0 / 3.0;
    source->k = -2.0;
    source->l = Vector4{9, 10, 11, 12};
    source->m = Quaternion{0, 0, 0.6f, 0.8f};
    ScriptStream written;
    written.Write(source);
    const std::vector<uint8_t> stored = written.Bytes();

    // The bound is inclusive: the last lead fills one block entirely, so the object starts at the
    // beginning of the second.
    for (size_t lead = 0; lead <= BlockMemoryCacheWriter::kBlockSize; ++lead)
    {
        // New objects on each pass keep values from an earlier lead from hiding a field that was
        // not read.
        PlainRuns* withRuns = NewScript<PlainRuns>();
        PlainRuns* fieldByField = NewScript<PlainRuns>();
        const uint64_t endWithRuns = ReadBehindLead(stored, lead, withRuns, &cache);
        const uint64_t endFieldByField = ReadBehindLead(stored, lead, fieldByField, nullptr);
        EXPECT_EQ(endWithRuns, endFieldByField) << "lead " << lead;
        const size_t count = FieldByteCount(source);
        // Comparing bytes also works at odd leads, where shifted data may form a NaN that would
        // not equal itself as a float.
        EXPECT_EQ(std::memcmp(FieldBytes(withRuns), FieldBytes(fieldByField), count), 0) << "lead " << lead;
        // Alignment counts inside the block: only a lead of whole 4-byte steps
        // keeps the stored layout.
        if (lead % 4 == 0)
        {
            // With lead 8, for example, the read has to end at 8 plus the stored size.
            EXPECT_EQ(endWithRuns, lead + stored.size()) << "lead " << lead;
            EXPECT_EQ(std::memcmp(FieldBytes(withRuns), FieldBytes(source), count), 0) << "lead " << lead;
        }
    }
}
