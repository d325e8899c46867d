// Writes the golden serialized files that Testing/check_serialized_golden.py
// reads with its own decoder, so that the fixture writer and the engine's
// reader cannot share a mistake unnoticed.
#include <cstdio>
#include <string>

#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/tests/SerializeTestSupport.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"
#include "Testing/TestSupport.h"

namespace
{
// The order of the calls in Transfer is the layout of the bytes. The type tree and both byte
// orders come from this one method, so they cannot drift apart.
struct Golden
{
    int32_t m_Value = 0;
    EngineString m_Name;
    float m_Scale = 0;
    static const char* GetTypeString() { return "Golden"; }
    template <class TransferFunction> void Transfer(TransferFunction& t)
    {
        t.Transfer(m_Value, "m_Value");
        t.Transfer(m_Name, "m_Name");
        // Puts m_Scale on a four-byte boundary: "odd!!" takes 4 + 5 = 9 bytes and is padded to 12,
        // while "even" takes 8 and needs nothing.
        t.Align();
        t.Transfer(m_Scale, "m_Scale");
    }
};

bool WriteGolden(const std::string& path, uint32_t version, bool bigEndian, bool withTrees)
{
    // The description below keeps only the address of this tree, so it must live until
    // WriteSerializedFile has run.
    TypeTree tree;
    Golden prototype;
    TypeTreeBuild builder(tree, 0);
    builder.Transfer(prototype, "Base");

    SerializedFileDescription description;
    description.version = version;
    description.bigEndian = bigEndian;
    description.withTypeTrees = withTrees;
    SerializedFileDescription::Type type;
    type.typeID = 1000;
    type.tree = &tree;
    description.types.push_back(type);
    // Path ID 5 gives value 50, name "odd!!" and scale 7.5; path ID 2 gives 20, "even" and 3.
    for (int64_t pathID : {1, 2, 5})
    {
        Golden golden;
        golden.m_Value = static_cast<int32_t>(pathID * 10);
        golden.m_Name = pathID % 2 == 0 ? "even" : "odd!!";
        golden.m_Scale = 1.5f * static_cast<float>(pathID);
        MemoryStream stream;
        // The object bytes are made here, apart from the file around them, so their byte order has
        // to be chosen to match description.bigEndian.
        if (bigEndian)
        {
            OtherByteOrderWrite writer(stream.writer);
            writer.Transfer(golden, "Base");
            writer.Complete();
        }
        else
            stream.Write(golden);
        SerializedFileDescription::Object object;
        object.pathID = pathID;
        object.typeID = object.classID = 1000;
        object.bytes = stream.Bytes();
        description.objects.push_back(object);
    }
    SerializedFileDescription::External external;
    external.path = "sharedassets0.assets";
    external.guid[2] = 14;
    description.externals.push_back(external);
    return WriteBytesToPath(path, WriteSerializedFile(description));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    OrvexTestRuntimeInitialize();
    const std::string folder = argv[1];
    // The first failed write stops the chain, so the later files are not written and the exit code
    // is 1.
    bool ok = WriteGolden(folder + "/golden_v15_le.serialized", 15, false, true) &&
              WriteGolden(folder + "/golden_v9_be.serialized", 9, true, false) &&
              WriteGolden(folder + "/golden_v8_le.serialized", 8, false, true);
    OrvexTestRuntimeCleanup();
    return ok ? 0 : 1;
}
