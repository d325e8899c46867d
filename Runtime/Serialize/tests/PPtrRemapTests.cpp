/*
 * Checks that PPtrRemap walks a whole object, hands the instance ID of each reference with the
 * meta flags in force to a GenerateIDFunctor, and stores the answer only when write-back is on.
 * Holder mixes references in an array, a nested structure and a map with plain data that must be
 * passed over.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "Runtime/Objects/Graphics/BuiltinShaderSettings.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"

namespace
{
// Answers ID + 100 and records what it was asked.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        calls.emplace_back(instanceID, metaFlags);
        return instanceID + 100;
    }
    std::vector<std::pair<int32_t, uint32_t>> calls;
};

struct Holder
{
    int32_t plain = 5;
    EngineString text{"not a reference"};
    dynamic_array<PPtr<Object>> references;
    BuiltinShaderSettings settings;
    std::map<int32_t, PPtr<Object>> byKey;

    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.Transfer(plain, "plain");
        t.Transfer(text, "text");
        t.Transfer(references, "references", 0x40);
        t.Transfer(settings, "settings");
        t.Transfer(byKey, "byKey", 0x2);
    }
};
} // namespace

TEST(PPtrRemap, EveryReferenceIsVisitedWithTheMetaFlagsInForce)
{
    Holder holder;
    holder.references.assign({PPtr<Object>(1), PPtr<Object>(2)});
    holder.settings.m_Shader = PPtr<Shader>(3);
    holder.byKey[9] = PPtr<Object>(4);

    RecordingFunctor functor;
    PPtrRemap transfer(0x4000, true);
    transfer.SetGenerateIDFunctor(&functor);
    transfer.Transfer(holder, "Base", 0x1);

    // Flags add up on the way down: 0x1 from the root with the array's 0x40 gives 0x41, the
    // settings add none and keep 0x1, and the map's 0x2 gives 0x3.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {{1, 0x41}, {2, 0x41}, {3, 0x1}, {4, 0x3}};
    EXPECT_EQ(functor.calls, expected);
    // The flags of each level are taken back when it is left.
    EXPECT_EQ(transfer.GetMetaFlags(), 0u);
    EXPECT_EQ(holder.references[0].GetInstanceID(), 101);
    EXPECT_EQ(holder.references[1].GetInstanceID(), 102);
    EXPECT_EQ(holder.settings.m_Shader.GetInstanceID(), 103);
    EXPECT_EQ(holder.byKey[9].GetInstanceID(), 104);
    EXPECT_EQ(holder.plain, 5);
}

TEST(PPtrRemap, WithoutWriteBackReferencesKeepTheirIDs)
{
    Holder holder;
    holder.references.assign({PPtr<Object>(1)});
    RecordingFunctor functor;
    PPtrRemap transfer(0x2002000, false);
    transfer.SetGenerateIDFunctor(&functor);
    transfer.Transfer(holder, "Base");
    // One call for the array entry and one for the shader, which is asked about although its ID is
    // 0; the empty map adds none.
    EXPECT_EQ(functor.calls.size(), 2u);
    EXPECT_EQ(holder.references[0].GetInstanceID(), 1);
    EXPECT_EQ(holder.settings.m_Shader.GetInstanceID(), 0);
}
