#pragma once

#include <cstdint>

namespace kinetra
{
// Which parts of a human pose an operation touches, 66 bits: 0 the root,
// 1 to 52 the body muscles, 53 to 56 the IK goals, 57 and 58 the hands,
// 59 to 65 the translation degrees of freedom. Bit b is bit (b mod 32) of
// word (b div 32).
struct HumanPoseMask
{
    uint32_t word0 = 0;
    uint32_t word1 = 0;
    uint32_t word2 = 0;

    static constexpr int kBitCount = 66;
    static constexpr int kRootBit = 0;
    static constexpr int kFirstMuscleBit = 1;
    static constexpr int kFirstGoalBit = 53;
    static constexpr int kLeftHandBit = 57;
    static constexpr int kRightHandBit = 58;
    static constexpr int kFirstTDoFBit = 59;

    static const char* GetTypeString() { return "HumanPoseMask"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(word0, "word0");
        transfer.Transfer(word1, "word1");
        transfer.Transfer(word2, "word2");
    }

    bool Test(int bit) const
    {
        if (bit < 0 || bit >= kBitCount)
            return false;
        const uint32_t word = bit < 32 ? word0 : (bit < 64 ? word1 : word2);
        return ((word >> (bit % 32)) & 1u) != 0;
    }
    void Set(int bit, bool value = true)
    {
        if (bit < 0 || bit >= kBitCount)
            return;
        uint32_t& word = bit < 32 ? word0 : (bit < 64 ? word1 : word2);
        const uint32_t flag = 1u << (bit % 32);
        word = value ? (word | flag) : (word & ~flag);
    }
};

inline HumanPoseMask FullHumanPoseMask()
{
    HumanPoseMask mask;
    mask.word0 = 0xFFFFFFFFu;
    mask.word1 = 0xFFFFFFFFu;
    mask.word2 = 3u;
    return mask;
}

inline bool MaskHasLeftFootGoal(const HumanPoseMask& mask)
{
    return mask.Test(HumanPoseMask::kFirstGoalBit);
}
inline bool MaskHasRightFootGoal(const HumanPoseMask& mask)
{
    return mask.Test(HumanPoseMask::kFirstGoalBit + 1);
}
} // namespace kinetra
