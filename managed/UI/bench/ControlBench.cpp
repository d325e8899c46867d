// The selectable controls in the headless script world:
// - pointer enter and exit over 200 tinted buttons in one frame (the state
//   derivation and the start of each tint), against setting the same 400
//   colours directly on their canvas renderers;
// - the automatic neighbour search among 500 selectables, against a plain
//   loop of the same dot products over their centres.
// - 1,000 value sets of a slider with a fill and a handle and one listener,
//   against the same clamping, anchor arithmetic and listener calls in plain
//   C++, and against those with the three anchor writes into the native
//   rect transforms (the row's baseline);
// - one frame of a scroll rect being dragged (a drag step and its late
//   update) over content of 200 children with one position listener,
//   against the same bounds, overflow, rubber-band, velocity and fraction
//   arithmetic and listener call in plain C++, and against those with the
//   pointer's native conversion into the view and the content's native move
//   (the row's baseline).
// The counter "gcBytesPerCall" is the growth of the collector's byte counter
// per call, over 100 calls made outside the timing.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/CanvasRenderer.h"
#include "managed/UI/Controls/Button.h"
#include "managed/UI/Controls/ScrollRect.h"
#include "managed/UI/Controls/Slider.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/UI/Graphics/Image.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using namespace OrvexEngine;
using zembla::Ref;

constexpr int32_t kButtons = 200;
constexpr int32_t kSelectables = 500;
constexpr int32_t kSliderSets = 1000;

// Counts the values it hears.
class SliderBenchListener final : public zembla::Object
{
    ZEMBLA_CLASS(SliderBenchListener, zembla::Object)
public:
    void Changed(float value) { sum += value; }
    float sum;
};

void ZemblaDescribe(zembla::ClassBuilder<SliderBenchListener>& c)
{
    c.Name("", "BenchSliderListener").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&SliderBenchListener::Changed>("Changed", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(SliderBenchListener);

// Counts the positions it hears.
class ScrollBenchListener final : public zembla::Object
{
    ZEMBLA_CLASS(ScrollBenchListener, zembla::Object)
public:
    void Changed(Vector2 position) { sum += position.x; }
    float sum;
};

void ZemblaDescribe(zembla::ClassBuilder<ScrollBenchListener>& c)
{
    c.Name("", "BenchScrollListener").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&ScrollBenchListener::Changed>("Changed", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(ScrollBenchListener);

struct Scene
{
    std::vector<Button*> buttons;
    std::vector<CanvasRenderer*> renderers;
    Ref<PointerEventData> pointer;
    Selectable* origin = nullptr;
    // The centres of the other selectables and the origin's edge point.
    std::vector<Vector3> centres;
    Vector3 edge;
    Slider* slider = nullptr;
    Ref<SliderBenchListener> listener;
    ScrollRect* scroll = nullptr;
    Ref<ScrollBenchListener> scrollListener;
    Ref<PointerEventData> dragPointer;
    int32_t dragStep = 0;
};
Scene s_Scene;

void EnterAndExitAll()
{
    for (Button* button : s_Scene.buttons)
        button->OnPointerEnter(s_Scene.pointer);
    for (Button* button : s_Scene.buttons)
        button->OnPointerExit(s_Scene.pointer);
}

void BM_PointerEnterExit200Buttons(benchmark::State& state)
{
    for (auto _ : state)
        EnterAndExitAll();
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 100; ++i)
        EnterAndExitAll();
    state.counters["gcBytesPerCall"] = static_cast<double>(GC_get_total_bytes() - before) / 100.0;
}
BENCHMARK(BM_PointerEnterExit200Buttons)->Unit(benchmark::kMicrosecond);

void BM_SetColours200Renderers(benchmark::State& state)
{
    const Color highlighted = ColorBlock::Defaults().m_HighlightedColor;
    const Color normal = ColorBlock::Defaults().m_NormalColor;
    for (auto _ : state)
    {
        for (CanvasRenderer* renderer : s_Scene.renderers)
            renderer->SetColor(highlighted);
        for (CanvasRenderer* renderer : s_Scene.renderers)
            renderer->SetColor(normal);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetColours200Renderers)->Unit(benchmark::kMicrosecond);

void BM_FindNeighbour500(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Scene.origin->FindNeighbourInDirection(Vector3(1.0f, 0.0f, 0.0f)).Get());
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 100; ++i)
        s_Scene.origin->FindNeighbourInDirection(Vector3(1.0f, 0.0f, 0.0f));
    state.counters["gcBytesPerCall"] = static_cast<double>(GC_get_total_bytes() - before) / 100.0;
}
BENCHMARK(BM_FindNeighbour500)->Unit(benchmark::kMicrosecond);

void BM_PlainDotProducts500(benchmark::State& state)
{
    const Vector3 d(1.0f, 0.0f, 0.0f);
    for (auto _ : state)
    {
        int32_t best = -1;
        float bestScore = -std::numeric_limits<float>::infinity();
        for (int32_t i = 0; i < static_cast<int32_t>(s_Scene.centres.size()); ++i)
        {
            const Vector3 v = s_Scene.centres[i] - s_Scene.edge;
            const float dot = Vector3::Dot(d, v);
            if (dot <= 0.0f)
                continue;
            const float score = dot / v.get_sqrMagnitude();
            if (score > bestScore)
            {
                best = i;
                bestScore = score;
            }
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_PlainDotProducts500)->Unit(benchmark::kMicrosecond);

// Values that all differ from their predecessor, so every set stores, lays
// out and notifies.
float SliderInput(int32_t i)
{
    return static_cast<float>(i % 100) * 0.01f + 0.005f;
}

void SetSlider1000()
{
    for (int32_t i = 0; i < kSliderSets; ++i)
        s_Scene.slider->set_value(SliderInput(i));
}

void BM_SliderValueSets1000(benchmark::State& state)
{
    for (auto _ : state)
        SetSlider1000();
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 100; ++i)
        SetSlider1000();
    state.counters["gcBytesPerCall"] = static_cast<double>(GC_get_total_bytes() - before) / 100.0;
    // The last value's anchors, as the native baseline leaves them.
    const ::RectTransform& fill =
        *static_cast<::RectTransform*>(s_Scene.slider->get_fillRect()->GetCachedPtr());
    const ::RectTransform& handle =
        *static_cast<::RectTransform*>(s_Scene.slider->get_handleRect()->GetCachedPtr());
    state.counters["fillMaxX"] = fill.GetAnchorMax().x;
    state.counters["handleMinX"] = handle.GetAnchorMin().x;
}
BENCHMARK(BM_SliderValueSets1000)->Unit(benchmark::kMicrosecond);

struct PlainSlider
{
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float stored = 0.0f;
    Vector2 fillMax{1.0f, 1.0f};
    Vector2 handleMin{0.0f, 0.0f};
    Vector2 handleMax{1.0f, 1.0f};
    void (*listener)(void*, float) = nullptr;
    void* listenerTarget = nullptr;
};

void BM_PlainSliderSets1000(benchmark::State& state)
{
    PlainSlider plain;
    float sum = 0.0f;
    plain.listenerTarget = &sum;
    plain.listener = [](void* target, float value) { *static_cast<float*>(target) += value; };
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kSliderSets; ++i)
        {
            const float v = Mathf::Clamp(SliderInput(i), plain.minValue, plain.maxValue);
            if (v == plain.stored)
                continue;
            plain.stored = v;
            const float n = Mathf::Clamp01((v - plain.minValue) / (plain.maxValue - plain.minValue));
            plain.fillMax.x = n;
            plain.handleMin.x = n;
            plain.handleMax.x = n;
            plain.listener(plain.listenerTarget, v);
        }
        benchmark::DoNotOptimize(plain);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainSliderSets1000)->Unit(benchmark::kMicrosecond);

// The baseline the value sets are judged by: the plain sets above, each
// writing its three anchors (the fill's maximum, the handle's minimum and
// maximum) into the slider's native rect transforms.
void BM_PlainSliderSetsWithNativeAnchors1000(benchmark::State& state)
{
    ::RectTransform& fill = *static_cast<::RectTransform*>(s_Scene.slider->get_fillRect()->GetCachedPtr());
    ::RectTransform& handle =
        *static_cast<::RectTransform*>(s_Scene.slider->get_handleRect()->GetCachedPtr());
    PlainSlider plain;
    float sum = 0.0f;
    plain.listenerTarget = &sum;
    plain.listener = [](void* target, float value) { *static_cast<float*>(target) += value; };
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kSliderSets; ++i)
        {
            const float v = Mathf::Clamp(SliderInput(i), plain.minValue, plain.maxValue);
            if (v == plain.stored)
                continue;
            plain.stored = v;
            const float n = Mathf::Clamp01((v - plain.minValue) / (plain.maxValue - plain.minValue));
            Vector2f anchor = fill.GetAnchorMax();
            anchor.x = n;
            fill.SetAnchorMax(anchor);
            anchor = handle.GetAnchorMin();
            anchor.x = n;
            handle.SetAnchorMin(anchor);
            anchor = handle.GetAnchorMax();
            anchor.x = n;
            handle.SetAnchorMax(anchor);
            plain.listener(plain.listenerTarget, v);
        }
        benchmark::DoNotOptimize(plain);
        benchmark::ClobberMemory();
    }
    state.counters["fillMaxX"] = fill.GetAnchorMax().x;
    state.counters["handleMinX"] = handle.GetAnchorMin().x;
}
BENCHMARK(BM_PlainSliderSetsWithNativeAnchors1000)->Unit(benchmark::kMicrosecond);

// The pointer swings between 40 and 160 units right of where the drag
// began, so every frame moves the content, half of them past the edge.
float DragPointerX(int32_t step)
{
    return 40.0f + static_cast<float>(step % 4) * 40.0f;
}

void DragFrame()
{
    s_Scene.dragPointer->position = Vector2(DragPointerX(s_Scene.dragStep++), 0.0f);
    s_Scene.scroll->OnDrag(s_Scene.dragPointer);
    s_Scene.scroll->LateUpdate();
}

void BM_ScrollRectDragFrame200Children(benchmark::State& state)
{
    for (auto _ : state)
        DragFrame();
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 100; ++i)
        DragFrame();
    state.counters["gcBytesPerCall"] = static_cast<double>(GC_get_total_bytes() - before) / 100.0;
}
BENCHMARK(BM_ScrollRectDragFrame200Children)->Unit(benchmark::kMicrosecond);

// The scroll rect's frame as plain arithmetic: the content's corners
// through the view's matrix (five times, as often as the frame takes the
// bounds), the overflow and rubber band of the drag, the move, the
// velocity, the fractions and the listener.
struct PlainScroll
{
    Matrix4x4 toView;
    Vector3 corners[4];
    Vector2 position{0.0f, 0.0f};
    Vector2 previous{0.0f, 0.0f};
    Vector2 velocity{0.0f, 0.0f};
    float viewMin = -250.0f;
    float viewMax = 250.0f;
    float contentWidth = 1000.0f;
    void (*listener)(void*, Vector2) = nullptr;
    void* listenerTarget = nullptr;
};

void PlainBounds(PlainScroll& plain, float& lo, float& hi)
{
    lo = std::numeric_limits<float>::max();
    hi = -lo;
    for (const Vector3& corner : plain.corners)
    {
        const Vector3 v = plain.toView.MultiplyPoint3x4(corner + Vector3(plain.position.x, 0.0f, 0.0f));
        lo = std::min(lo, v.x);
        hi = std::max(hi, v.x);
    }
}

// The frames, with `pointer` turning the pointer's x into the drag's x and
// `move` given the content's new position.
template <class Pointer, class Move>
void PlainScrollDragFrames(benchmark::State& state, Pointer pointer, Move move)
{
    PlainScroll plain;
    plain.toView = Matrix4x4::get_identity();
    const float left = plain.viewMin;
    const float right = left + plain.contentWidth;
    plain.corners[0] = Vector3(left, -150.0f, 0.0f);
    plain.corners[1] = Vector3(left, 150.0f, 0.0f);
    plain.corners[2] = Vector3(right, 150.0f, 0.0f);
    plain.corners[3] = Vector3(right, -150.0f, 0.0f);
    float sum = 0.0f;
    plain.listenerTarget = &sum;
    plain.listener = [](void* target, Vector2 value) { *static_cast<float*>(target) += value.x; };
    int32_t step = 0;
    const float dt = 1.0f / 60.0f;
    for (auto _ : state)
    {
        float lo, hi;
        PlainBounds(plain, lo, hi);
        float target = pointer(DragPointerX(step++));
        const float delta = target - plain.position.x;
        float offset = 0.0f;
        if (lo + delta > plain.viewMin)
            offset = plain.viewMin - (lo + delta);
        else if (hi + delta < plain.viewMax)
            offset = plain.viewMax - (hi + delta);
        target += offset;
        if (offset != 0.0f)
            target -= ScrollRect::RubberBand(offset, plain.viewMax - plain.viewMin);
        plain.position.x = target;
        move(plain.position);
        // The bounds again after the move and at the late update, as the
        // scroll rect takes them; without bars its fractions reuse the last.
        for (int32_t pass = 0; pass < 2; ++pass)
            PlainBounds(plain, lo, hi);
        const float measured = (plain.position.x - plain.previous.x) / dt;
        plain.velocity.x += (measured - plain.velocity.x) * Mathf::Clamp01(dt * 10.0f);
        const float fraction = (plain.viewMin - lo) / ((hi - lo) - (plain.viewMax - plain.viewMin));
        plain.listener(plain.listenerTarget, Vector2(fraction, 0.0f));
        plain.previous = plain.position;
        benchmark::DoNotOptimize(plain);
        benchmark::ClobberMemory();
    }
}
void BM_PlainScrollDragFrame(benchmark::State& state)
{
    PlainScrollDragFrames(
        state, [](float x) { return x; }, [](Vector2) {});
}
BENCHMARK(BM_PlainScrollDragFrame)->Unit(benchmark::kMicrosecond);

// The x of a screen point in the view's space, as the drag finds it on an
// overlay canvas: the ray forward from 100 units before the point, where it
// meets the view's plane, and that point through the view's inverse
// transform, natively.
float PointerInView(const ::Transform& view, float x)
{
    const Vector3f origin(x, 0.0f, -100.0f);
    const Vector3f direction(0.0f, 0.0f, 1.0f);
    const Vector3f normal =
        NormalizeSafe(RotateVectorByQuat(view.GetRotation(), Vector3f(0.0f, 0.0f, -1.0f)));
    const float distance = -Dot(normal, view.GetPosition());
    const float enter = (-Dot(origin, normal) - distance) / Dot(direction, normal);
    return view.InverseTransformPoint(origin + direction * enter).x;
}

// The baseline the drag frame is judged by: the plain frame above, with the
// pointer taken into the view's space as the drag takes it, moving the
// native content, and with it its 200 children, to the new position.
void BM_PlainScrollDragFrameWithNativeMove(benchmark::State& state)
{
    ::RectTransform& content = *static_cast<::RectTransform*>(s_Scene.scroll->get_content()->GetCachedPtr());
    const ::Transform& view = *static_cast<::Transform*>(s_Scene.scroll->get_viewRect()->GetCachedPtr());
    const Vector2f start = content.GetAnchoredPosition();
    const float startCursor = PointerInView(view, 0.0f);
    PlainScrollDragFrames(
        state, [&](float x) { return PointerInView(view, x) - startCursor; },
        [&](Vector2 position) { content.SetAnchoredPosition(Vector2f(start.x + position.x, start.y)); });
    state.counters["contentX"] = content.GetAnchoredPosition().x;
    content.SetAnchoredPosition(start);
}
BENCHMARK(BM_PlainScrollDragFrameWithNativeMove)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
int RunBenchmarkBody()
{
    if (!StartEngineScriptingRuntime("control-bench"))
        return 1;
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        auto newControl = [&](auto* kind, float x, float y)
        {
            using T = std::remove_pointer_t<decltype(kind)>;
            OrvexEngine::GameObject* object = world->NewObject("Control");
            OrvexEngine::RectTransform* rect = object->AddComponent<OrvexEngine::RectTransform>();
            rect->set_anchoredPosition(Vector2{x, y});
            rect->set_sizeDelta(Vector2{20, 20});
            object->AddComponent<OrvexEngine::CanvasRenderer>();
            world->AddScript<Image>(object);
            return world->AddScript<T>(object);
        };
        for (int32_t i = 0; i < kButtons; ++i)
        {
            Button* button = newControl(static_cast<Button*>(nullptr), (i % 20) * 30.0f, (i / 20) * 30.0f);
            s_Scene.buttons.push_back(button);
            s_Scene.renderers.push_back(button->get_highlightGraphic()->get_canvasRenderer().Get());
        }
        // 500 selectables in all: the buttons and 300 more, on a grid to the
        // origin's right.
        for (int32_t i = kButtons; i < kSelectables; ++i)
            newControl(static_cast<Selectable*>(nullptr), 700.0f + (i % 20) * 30.0f,
                       (i / 20) * 30.0f - 200.0f);
        s_Scene.origin = newControl(static_cast<Selectable*>(nullptr), -100.0f, 10.0f);
        s_Scene.edge = s_Scene.origin->get_transform()->TransformPoint(Vector3(10.0f, 0.0f, 0.0f));
        Ref<zembla::List<Ref<Selectable>>> all = Selectable::get_allSelectables();
        for (int32_t i = 0; i < all->get_Count(); ++i)
            if (all->get_Item(i).Get() != s_Scene.origin)
                s_Scene.centres.push_back(all->get_Item(i)->get_transform()->get_position());
        s_Scene.pointer = zembla::New<PointerEventData>(Ref<EventSystem>());

        // A 100-wide slider with a fill and a handle in their areas.
        s_Scene.slider = newControl(static_cast<Slider*>(nullptr), -400.0f, -400.0f);
        auto newPart = [&](const char* name, OrvexEngine::GameObject* parent)
        {
            OrvexEngine::GameObject* object = world->NewObject(name, parent);
            OrvexEngine::RectTransform* rect = object->AddComponent<OrvexEngine::RectTransform>();
            rect->set_anchorMin(Vector2{0, 0});
            rect->set_anchorMax(Vector2{1, 1});
            rect->set_sizeDelta(Vector2{0, 0});
            return rect;
        };
        OrvexEngine::GameObject* sliderObject = s_Scene.slider->get_gameObject();
        s_Scene.slider->set_fillRect(Ref<OrvexEngine::RectTransform>(
            newPart("Fill", newPart("Fill Area", sliderObject)->get_gameObject())));
        s_Scene.slider->set_handleRect(Ref<OrvexEngine::RectTransform>(
            newPart("Handle", newPart("Handle Area", sliderObject)->get_gameObject())));
        s_Scene.listener = zembla::New<SliderBenchListener>();
        s_Scene.slider->get_valueChanged()->AddListener(zembla::NewDelegate<ScriptAction<float>>(
            s_Scene.listener, zembla::FindMethod(zembla::ClassOf<SliderBenchListener>(), "Changed", 1, 1)));

        // A 500 x 300 scroll rect whose 1000-wide content holds 200
        // children, dragged from its centre with one position listener.
        OrvexEngine::GameObject* scrollObject = world->NewObject("Scroll");
        scrollObject->AddComponent<OrvexEngine::RectTransform>()->set_sizeDelta(Vector2{500, 300});
        scrollObject->SetActive(false);
        s_Scene.scroll = world->AddScript<ScrollRect>(scrollObject);
        OrvexEngine::GameObject* content = world->NewObject("Content", scrollObject);
        OrvexEngine::RectTransform* contentRect = content->AddComponent<OrvexEngine::RectTransform>();
        contentRect->set_sizeDelta(Vector2{1000, 300});
        contentRect->set_pivot(Vector2{0.0f, 0.5f});
        contentRect->set_anchorMin(Vector2{0.0f, 0.5f});
        contentRect->set_anchorMax(Vector2{0.0f, 0.5f});
        for (int32_t i = 0; i < 200; ++i)
        {
            OrvexEngine::GameObject* child = world->NewObject("Child", content);
            OrvexEngine::RectTransform* rect = child->AddComponent<OrvexEngine::RectTransform>();
            rect->set_anchoredPosition(Vector2{(i % 20) * 50.0f, (i / 20) * 30.0f});
            rect->set_sizeDelta(Vector2{40, 20});
        }
        s_Scene.scroll->set_content(Ref<OrvexEngine::RectTransform>(contentRect));
        s_Scene.scroll->set_vertical(false);
        scrollObject->SetActive(true);
        s_Scene.scrollListener = zembla::New<ScrollBenchListener>();
        s_Scene.scroll->get_positionChanged()->AddListener(zembla::NewDelegate<ScriptAction<Vector2>>(
            s_Scene.scrollListener,
            zembla::FindMethod(zembla::ClassOf<ScrollBenchListener>(), "Changed", 1, 1)));
        world->Step(2);
        s_Scene.dragPointer = zembla::New<PointerEventData>(Ref<EventSystem>());
        s_Scene.dragPointer->position = Vector2{0.0f, 0.0f};
        s_Scene.scroll->OnBeginDrag(s_Scene.dragPointer);

        benchmark::RunSpecifiedBenchmarks();
        s_Scene = Scene();
        world.reset();
        if (OrvexEngine::Object::op_Implicit(Graphic::s_SharedWorkMesh.Get()))
            OrvexEngine::Object::DestroyImmediate(Graphic::s_SharedWorkMesh.Get());
        Graphic::s_SharedWorkMesh = zembla::Ref<OrvexEngine::Mesh>();
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
