#pragma once

#include <vector>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Objects/BaseClasses/SharedNameString.h"

// The assets a scene (or the global managers) needs loaded before its own
// objects, in load order, and the asset bundles whose lists come along.
class PreloadData : public NamedObject
{
public:
    static constexpr int kClassID = 150;

    PreloadData(MemoryLabel label, CreationMode mode);
    ~PreloadData() override;

    int GetClassID() const override { return kClassID; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    void TransferWrite(StreamWrite& transfer) override;
    void TransferRead(StreamRead& transfer) override;
    void TransferRemap(PPtrRemap& transfer) override;
    void TransferTypeTree(TypeTreeBuild& transfer) override;
    void TransferSwappedRead(SwappedStreamRead& transfer) override;
    void TransferConvertingRead(ConvertingRead& transfer) override;

    dynamic_array<PPtr<Object>>& GetAssets() { return m_Assets; }
    std::vector<SharedNameString>& GetDependencies() { return m_Dependencies; }

    static void RegisterClass();

private:
    dynamic_array<PPtr<Object>> m_Assets;
    std::vector<SharedNameString> m_Dependencies;
};

// Resizes the destination to the asset count and copies their instance IDs.
void CopyPreloadDataAssets(PreloadData& preloadData, dynamic_array<int32_t>& instanceIDs);

// Registers class 150 with its factory (its base first when missing) and
// gives the game-manager table its asset list. Runs before the class list
// registers the class's data row, which it then replaces.
void RegisterNativeClass_PreloadData();
