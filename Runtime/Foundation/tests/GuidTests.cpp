/*
 * Checks the 32-digit lowercase text form of a GUID, and that CreateGUID yields distinct values
 * with the UUID marker bits in place.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/Foundation/Runtime/GUID.h"

TEST(Guid, TextIsFourWordsOfEightHexDigitsInWordOrder)
{
    GUID guid;
    guid.data[0] = 0x0123ABCD;
    guid.data[1] = 0x1;
    guid.data[2] = 0xFFFFFFFF;
    guid.data[3] = 0x89ABCDEF;
    EXPECT_EQ(GUIDToString(guid), "0123abcd00000001ffffffff89abcdef");
    EXPECT_EQ(GUIDToString(GUID()), "00000000000000000000000000000000");
}

TEST(Guid, CreatedGuidsAreRandomVersion4Uuids)
{
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i)
    {
        GUID guid = CreateGUID();
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(guid.data);
        // The high four bits of byte 6 hold the UUID version, and the top two bits of byte 8 hold
        // the variant, binary 10.
        EXPECT_EQ(bytes[6] >> 4, 4);
        EXPECT_EQ(bytes[8] >> 6, 2);
        EngineString text = GUIDToString(guid);
        EXPECT_EQ(text.size(), 32u);
        seen.insert(std::string(text.c_str()));
    }
    EXPECT_EQ(seen.size(), 64u);
}
