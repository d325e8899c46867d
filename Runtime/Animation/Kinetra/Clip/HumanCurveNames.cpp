/*
 * Composes the human curve names row by row into a static table and pairs each row with the CRC-32
 * of its name, for lookups in both directions. The order of the Compose calls in
 * BuildHumanCurveNames fixes the row numbers, so moving a block renumbers the curves after it.
 * Both tables are plain globals without a lock, so the build has to be finished before other
 * threads look names up.
 */
#include "Runtime/Animation/Kinetra/Clip/HumanCurveNames.h"

#include <algorithm>
#include <initializer_list>
#include <cstring>

#include "Runtime/Foundation/Hashing/CRC32.h"

namespace kinetra
{
namespace
{
// Sorting moves the entries, so each one carries its row along with its ID.
struct HumanCurveID
{
    uint32_t index;
    uint32_t id;
};

char gNames[kHumanCurveCount][kHumanCurveNameCapacity];
HumanCurveID gIDs[kHumanCurveCount];

// Appends as much of text as still fits; the last character stays zero.
void Append(char* buffer, const char* text)
{
    const size_t used = std::strlen(buffer);
    const size_t room = kHumanCurveNameCapacity - 1 - used;
    const size_t length = std::min(std::strlen(text), room);
    std::memcpy(buffer + used, text, length);
    buffer[used + length] = '\0';
    buffer[kHumanCurveNameCapacity - 1] = '\0';
}

// Takes the next row and moves the counter on. The row is not checked here, so the calls together
// must stay within kHumanCurveCount.
void Compose(uint32_t& row, std::initializer_list<const char*> parts)
{
    char* buffer = gNames[row++];
    buffer[0] = '\0';
    for (const char* part : parts)
        Append(buffer, part);
}

const char* const kAxes3[] = {".x", ".y", ".z"};
const char* const kAxes4[] = {".x", ".y", ".z", ".w"};

// Takes seven rows: three for T, then four for Q. Motion fills rows 0 .. 6, Root 7 .. 13, and the
// first goal starts at row 14.
void ComposeTransform(uint32_t& row, const char* bone)
{
    for (const char* axis : kAxes3)
        Compose(row, {bone, "T", axis});
    for (const char* axis : kAxes4)
        Compose(row, {bone, "Q", axis});
}
} // namespace

void BuildHumanCurveNames()
{
    uint32_t row = 0;
    ComposeTransform(row, "Motion");
    ComposeTransform(row, "Root");
    const uint32_t goalBones[kGoalCount] = {kLeftFoot, kRightFoot, kLeftHand, kRightHand};
    for (uint32_t bone : goalBones)
        ComposeTransform(row, kHumanBoneNames[bone]);
    for (const char* muscle : kBodyMuscleNames)
        Compose(row, {muscle});
    for (const char* hand : {"LeftHand.", "RightHand."})
        for (const char* finger : kFingerNames)
            for (const char* muscle : kFingerMuscleNames)
                Compose(row, {hand, finger, ".", muscle});
    const uint32_t tdofBones[kTDoFCount] = {kSpine,         kChest,        kNeck,         kLeftUpperLeg,
                                            kRightUpperLeg, kLeftShoulder, kRightShoulder};
    for (uint32_t bone : tdofBones)
        for (const char* axis : kAxes3)
            Compose(row, {kHumanBoneNames[bone], "TDOF", axis});

    for (uint32_t i = 0; i < kHumanCurveCount; ++i)
        gIDs[i] = HumanCurveID{i, CRC32End(CRC32Update(CRC32Begin(), gNames[i], std::strlen(gNames[i])))};
    std::sort(gIDs, gIDs + kHumanCurveCount,
              [](const HumanCurveID& a, const HumanCurveID& b) { return a.id < b.id; });
}

int32_t FindHumanCurveIndex(uint32_t id)
{
    // Before the build each entry is zero, so ID 0 would match row 0; the test for an empty name
    // turns that into -1.
    for (const HumanCurveID& entry : gIDs)
        if (entry.id == id && gNames[entry.index][0] != '\0')
            return static_cast<int32_t>(entry.index);
    return -1;
}

const char* GetHumanCurveName(uint32_t row)
{
    return row < kHumanCurveCount ? gNames[row] : nullptr;
}
} // namespace kinetra
