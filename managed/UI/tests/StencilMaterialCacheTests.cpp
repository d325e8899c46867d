/*
 * Requests stencil variants of a base material from the cache, then checks which material comes
 * back, the values written to it and how many entries the cache holds. The fixture makes the base
 * material and remembers every material it creates. The cache's entry list is static and outlives
 * a test, so the tests count entries from zero only because TearDown empties it. Adding and
 * removing are paired by holder: equal settings hand out the same copy, and the last removal
 * destroys it.
 */
#include "managed/UI/Masking/StencilMaterialCache.h"

#include "Platform/Zembla/corlib/String.h"
#include "Testing/LogCapture.h"
#include "managed/UI/tests/ManagedUITestSupport.h"

namespace
{
using namespace OrvexEngine;
using Object = OrvexEngine::Object;
using zembla::Ref;
using zembla::String;

using ui_test::kStencilTestShader;

// Declares _StencilRef but not the other stencil properties, so the warning expected for it names
// _StencilPass and not the reference.
const char* const kPlainShader = R"(Shader "Plain UI" {
    Properties { _StencilRef ("Ref", Float) = 0 }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

class StencilMaterialCacheTest : public ui_test::ManagedUITest
{
protected:
    void SetUp() override
    {
        ManagedUITest::SetUp();
        // Released copies are destroyed at once, as in the editor.
        World().SetEditor(true);
        m_Base = NewMaterial(kStencilTestShader, "Base");
    }
    void TearDown() override
    {
        // Copies that a test did not release are destroyed through their entries before the list
        // is cleared, because the entries are how they are reached here. Left in place, they would
        // raise the next test's EntryCount.
        StencilMaterialCache::EntryList* entries = StencilMaterialCache::Entries();
        for (int32_t i = 0; i < entries->get_Count(); ++i)
            Object::DestroyImmediate(entries->get_Item(i)->customMaterial.Get());
        entries->Clear();
        for (const Ref<Material>& material : m_Materials)
        {
            // The shader is read before its material is destroyed, as it is reached through the
            // material. It needs a destroy call of its own.
            Shader* shader = material->get_shader().Get();
            Object::DestroyImmediate(material.Get());
            Object::DestroyImmediate(shader);
        }
        m_Materials.clear();
        ManagedUITest::TearDown();
    }
    Ref<Material> NewMaterial(const char* shader, const char* name)
    {
        Ref<Material> material = zembla::New<Material>(String::FromUtf8(shader).Get());
        material->set_name(String::FromUtf8(name).Get());
        m_Materials.push_back(material);
        return material;
    }
    static int32_t Int(const Ref<Material>& material, const char* property)
    {
        return material->GetInt(String::FromUtf8(property));
    }
    static int32_t EntryCount() { return StencilMaterialCache::Entries()->get_Count(); }

    Ref<Material> m_Base;
    std::vector<Ref<Material>> m_Materials;
};

TEST_F(StencilMaterialCacheTest, SettingsThatChangeNothingGiveTheBaseAndOthersACopyWithThem)
{
    EXPECT_EQ(m_Base.Get(), StencilMaterialCache::AddStencilMaterial(m_Base, 0, 0, 8, 15).Get());
    // A negative reference also counts as no change here, even though the operation is 2 and not
    // 0.
    EXPECT_EQ(m_Base.Get(), StencilMaterialCache::AddStencilMaterial(m_Base, -2, 2, 8, 15).Get());
    EXPECT_EQ(0, EntryCount());
    EXPECT_TRUE(StencilMaterialCache::AddStencilMaterial(Ref<Material>(), 1, 2, 8, 15).IsNull());

    // Only the colour mask differs from the first call, 0 in place of 15, and that is enough to
    // need a copy and an entry.
    Ref<Material> restore = StencilMaterialCache::AddStencilMaterial(m_Base, 0, 0, 8, 0);
    EXPECT_NE(m_Base.Get(), restore.Get());
    EXPECT_EQ(1, EntryCount());

    Ref<Material> test =
        StencilMaterialCache::AddStencilMaterial(m_Base, 3, kStencilKeep, kCompareEqual, 15, 3, 0);
    EXPECT_EQ(3, Int(test, "_StencilRef"));
    EXPECT_EQ(kStencilKeep, Int(test, "_StencilPass"));
    EXPECT_EQ(kCompareEqual, Int(test, "_StencilCompare"));
    // The two trailing arguments are the read mask and then the write mask, so 3, 0 gives a read
    // mask of 3 and a write mask of 0.
    EXPECT_EQ(3, Int(test, "_StencilReadMask"));
    EXPECT_EQ(0, Int(test, "_StencilWriteMask"));
    EXPECT_EQ(15, Int(test, "_ColorWriteMask"));
    EXPECT_EQ(0, Int(test, "_AlphaClip"));
    EXPECT_EQ(61, test->get_hideFlags());
    EXPECT_EQ(
        "Base (stencil ref 3, pass Keep, compare Equal, write mask 0, read mask 3, colour All, alpha clip off)",
        test->get_name()->ToUtf8());

    // A writing pass clips transparent pixels.
    Ref<Material> write =
        StencilMaterialCache::AddStencilMaterial(m_Base, 1, kStencilReplace, kCompareAlways, 0);
    EXPECT_EQ(1, Int(write, "_AlphaClip"));
    // The entries are restore, test and write. The calls that returned the base or null added
    // none.
    EXPECT_EQ(3, EntryCount());
}

TEST_F(StencilMaterialCacheTest, EqualSettingsShareOneCopyFreedWithTheLastHolder)
{
    Ref<Material> first =
        StencilMaterialCache::AddStencilMaterial(m_Base, 1, kStencilKeep, kCompareEqual, 15, 1, 0);
    Ref<Material> second =
        StencilMaterialCache::AddStencilMaterial(m_Base, 1, kStencilKeep, kCompareEqual, 15, 1, 0);
    // Differs from the first two only in the write mask, 1 against 0, so three requests make two
    // entries.
    Ref<Material> other =
        StencilMaterialCache::AddStencilMaterial(m_Base, 1, kStencilKeep, kCompareEqual, 15, 1, 1);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_NE(first.Get(), other.Get());
    EXPECT_EQ(2, EntryCount());

    // Two holders share this copy, so the first removal leaves it alive and the second destroys
    // it.
    StencilMaterialCache::RemoveStencilMaterial(first);
    EXPECT_TRUE(Object::op_Implicit(first.Get()));
    StencilMaterialCache::RemoveStencilMaterial(second);
    // The reference in first still points to the managed object. The conversion to bool turns
    // false because the object behind it has been destroyed.
    EXPECT_FALSE(Object::op_Implicit(first.Get()));
    EXPECT_EQ(1, EntryCount());

    // Releasing what the cache does not hold does nothing.
    StencilMaterialCache::RemoveStencilMaterial(m_Base);
    StencilMaterialCache::RemoveStencilMaterial(Ref<Material>());
    // The copy is already gone, so this extra removal must not take a holder from the entry that
    // remains.
    StencilMaterialCache::RemoveStencilMaterial(first);
    EXPECT_EQ(1, EntryCount());
    EXPECT_TRUE(Object::op_Implicit(other.Get()));
}

TEST_F(StencilMaterialCacheTest, ABaseWithoutTheStencilPropertiesIsUsedUnchangedWithAWarning)
{
    Ref<Material> plain = NewMaterial(kPlainShader, "Plain");
    LogCapture log;
    // The expectation is set before the call that logs the warning.
    log.Expect("Material Plain has no '_StencilPass' property");
    EXPECT_EQ(plain.Get(),
              StencilMaterialCache::AddStencilMaterial(plain, 1, kStencilReplace, kCompareAlways, 15).Get());
    EXPECT_EQ(0, EntryCount());
}
} // namespace
