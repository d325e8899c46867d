/*
 * Checks the registry that keeps a list of graphics for each canvas, by registering and
 * unregistering directly and reading the lists back. The registry is one shared instance reached
 * through static calls, so its contents are not tied to a single test.
 */
#include "managed/UI/Graphics/GraphicRegistry.h"

#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "managed/UI/tests/ManagedUITestSupport.h"

namespace
{
using namespace OrvexEngine;
using GameObject = OrvexEngine::GameObject;
using Object = OrvexEngine::Object;
using zembla::Ref;

// Adds nothing to Graphic but a registered class that AddScript can create.
class GraphicProbe : public Graphic
{
    ZEMBLA_CLASS(GraphicProbe, Graphic)
public:
    void Ctor() { Graphic::Ctor(); }
};

void ZemblaDescribe(zembla::ClassBuilder<GraphicProbe>& c)
{
    c.Name("", "UITestGraphicProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&GraphicProbe::Ctor>(".ctor", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(GraphicProbe);

class GraphicRegistryTest : public ui_test::ManagedUITest
{
protected:
    Canvas* NewCanvas(const char* name) { return NewObject(name)->AddComponent<Canvas>(); }
    // The object has no parent, so the graphic sits under none of the test canvases and is listed
    // for one only by an explicit call.
    Graphic* NewGraphic(const char* name) { return AddScript<GraphicProbe>(NewObject(name)); }
    // Copies the list into plain pointers for comparison. The copy is a snapshot, while the list
    // from GetGraphics goes on changing.
    static std::vector<Graphic*> Listed(Canvas* canvas)
    {
        Ref<GraphicRegistry::GraphicList> graphics = GraphicRegistry::GetGraphics(canvas);
        std::vector<Graphic*> listed;
        for (int32_t i = 0; i < graphics->get_Count(); ++i)
            listed.push_back(graphics->get_Item(i).Get());
        return listed;
    }
};

TEST_F(GraphicRegistryTest, AGraphicIsListedOnceAndARemovalMovesTheLastIntoItsPlace)
{
    Canvas* canvas = NewCanvas("Canvas");
    Graphic* a = NewGraphic("A");
    Graphic* b = NewGraphic("B");
    Graphic* c = NewGraphic("C");
    GraphicRegistry::RegisterGraphic(canvas, a);
    // A second registration of the same pair must not add a second entry.
    GraphicRegistry::RegisterGraphic(canvas, a);
    EXPECT_EQ((std::vector<Graphic*>{a}), Listed(canvas));

    // The answer is the live set.
    Ref<GraphicRegistry::GraphicList> live = GraphicRegistry::GetGraphics(canvas);
    GraphicRegistry::RegisterGraphic(canvas, b);
    GraphicRegistry::RegisterGraphic(canvas, c);
    EXPECT_EQ(3, live->get_Count());
    GraphicRegistry::UnregisterGraphic(canvas, a);
    // Removing index 0 of {a, b, c} moves c there and gives {c, b}. Callers cannot count on
    // registration order after a removal.
    EXPECT_EQ((std::vector<Graphic*>{c, b}), Listed(canvas));
    // Not listed: nothing changes.
    GraphicRegistry::UnregisterGraphic(canvas, a);
    EXPECT_EQ((std::vector<Graphic*>{c, b}), Listed(canvas));
    GraphicRegistry::UnregisterGraphic(canvas, b);
    GraphicRegistry::UnregisterGraphic(canvas, c);
}

TEST_F(GraphicRegistryTest, ACanvasWithoutGraphicsAnswersTheOneSharedEmptyList)
{
    Canvas* first = NewCanvas("First");
    Canvas* second = NewCanvas("Second");
    // Removing from a canvas that has no list raises nothing and leaves it answering the empty
    // list.
    GraphicRegistry::UnregisterGraphic(first, NewGraphic("Loose"));
    Ref<GraphicRegistry::GraphicList> empty = GraphicRegistry::GetGraphics(first);
    EXPECT_EQ(0, empty->get_Count());
    // Compares identity, not contents. Since all such canvases share this list, adding to it would
    // show up for each of them.
    EXPECT_TRUE(empty == GraphicRegistry::GetGraphics(second));
    EXPECT_TRUE(empty == GraphicRegistry::GetGraphics(first));
    EXPECT_EQ("System.ArgumentNullException",
              OrvexEngine::testing::RaisedException([] { GraphicRegistry::GetGraphics(nullptr); }).first);
}

TEST_F(GraphicRegistryTest, ADestroyedCanvasKeepsItsSetAndIgnoresRegistrations)
{
    // Held by reference so that the canvas object can still be passed in after it is destroyed.
    Ref<Canvas> canvas = NewCanvas("Canvas");
    Graphic* kept = NewGraphic("Kept");
    GraphicRegistry::RegisterGraphic(canvas, kept);
    Ref<GraphicRegistry::GraphicList> set = GraphicRegistry::GetGraphics(canvas);
    const int32_t canvases = GraphicRegistry::get_instance()->graphicsByCanvas->get_Count();

    Object::DestroyImmediate(canvas.Get());
    GraphicRegistry::RegisterGraphic(canvas, NewGraphic("Late"));
    GraphicRegistry::UnregisterGraphic(canvas, kept);
    // The count would be 2 if Late had been added and 0 if Kept had been removed.
    EXPECT_EQ(1, set->get_Count());
    EXPECT_TRUE(set->get_Item(0).Get() == kept);
    EXPECT_EQ(canvases, GraphicRegistry::get_instance()->graphicsByCanvas->get_Count());
    // A null canvas is ignored here, whereas GetGraphics raises on one.
    GraphicRegistry::RegisterGraphic(nullptr, kept);
    EXPECT_EQ(canvases, GraphicRegistry::get_instance()->graphicsByCanvas->get_Count());
}
} // namespace
