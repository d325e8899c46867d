#include "Runtime/Animation/Kinetra/Names/KnownNames.h"

#include <array>
#include <cstring>

#include "Runtime/Foundation/Hashing/CRC32.h"

namespace kinetra
{
namespace
{
const char* const kNames[kKnownNameCount] = {
    "T",
    "Q",
    "S",
    "A",
    "B",
    "C",
    "D",
    "E",
    "X",
    "Y",
    "Z",
    "W",
    "Result",
    "Min",
    "Max",
    "Value",
    "MinMin",
    "MinMax",
    "MaxMin",
    "MaxMax",
    "In",
    "Out",
    "RangeA",
    "RangeB",
    "RangeC",
    "RangeD",
    "RangeE",
    "WeightA",
    "WeightB",
    "WeightC",
    "WeightD",
    "WeightE",
    "OutA",
    "OutB",
    "OutC",
    "OutD",
    "OutE",
    "Num",
    "Den",
    "Rem",
    "DampTime",
    "DeltaTime",
    "PreviousValue",
    "GravityWeight",
    "SrcRefX",
    "DstRefX",
    "SrcPivotX",
    "DstPivotX",
    "RefWeight",
    "PivotWeight",
    "XI",
    "XO",
    "Condition",
    "StateTime",
    "StateSpeed",
    "StateExitTime",
    "DoTransition",
    "NextStateStartTime",
    "TransitionDuration",
    "TransitionOffset",
    "TransitionStartTime",
    "StateMachineWeight",
    "TransitionTime",
    "BlendWeight",
    "StateWeight",
    "StabilizeFeet",
    "RootX",
    "LeftFoot.WeightT",
    "LeftFoot.WeightR",
    "RightFoot.WeightT",
    "RightFoot.WeightR",
    "ComputeSource",
    "LookAt",
    "LeftFootX",
    "RightFootX",
    "LeftFootSpeedT",
    "LeftFootSpeedQ",
    "RightFootSpeedT",
    "RightFootSpeedQ",
    "LeftFootStableT",
    "LeftFootStableQ",
    "RightFootStableT",
    "RightFootStableQ",
    "RootSpeedT",
    "RootSpeedQ",
    "RootStableT",
    "RootStableQ",
    "LeftFootProjX",
    "RightFootProjX",
    "PlantFeet",
    "LeftFootSafeX",
    "RightFootSafeX",
    "PositionX",
    "PositionY",
    "PositionZ",
    "QuaternionX",
    "QuaternionY",
    "QuaternionZ",
    "QuaternionW",
    "ScaleX",
    "ScaleY",
    "ScaleZ",
    "DynamicCurve",
};

std::array<KnownName, kKnownNameCount> BuildTable()
{
    std::array<KnownName, kKnownNameCount> table{};
    for (KnownName& entry : table)
        entry = KnownName{0, nullptr};
    for (int i = 0; i < kKnownNameCount; ++i)
        table[static_cast<size_t>(i)] = KnownName{ComputeNameID(kNames[i]), kNames[i]};
    return table;
}
} // namespace

uint32_t ComputeNameID(const char* name)
{
    return CRC32End(CRC32Update(CRC32Begin(), name, std::strlen(name)));
}

const KnownName* GetKnownNameTable()
{
    // A function-local static: the language's one-time guard builds it once.
    static const std::array<KnownName, kKnownNameCount> table = BuildTable();
    return table.data();
}

uint32_t GetKnownNameID(int position)
{
    if (position < 0 || position >= kKnownNameCount)
        return 0;
    return GetKnownNameTable()[position].id;
}
} // namespace kinetra
