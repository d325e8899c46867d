/*
 * Builds animators on script-world objects and, through a PlayRecorder, routes Animator.Play to a
 * function that logs its calls in one file-wide list for tests to read.
 */
#include "scripts/sky/tests/AnimatorTestSupport.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"

namespace sky_test
{
namespace
{
// Shared by all recorders: creating or destroying one empties the list for any other still alive.
std::vector<PlayedState> g_Played;

void RecordPlay(OrvexEngine::Animator* animator, int32_t hash, int32_t layer, float normalizedTime)
{
    // Keeps the object's name, not the animator, so plays on two objects with the same name look
    // alike.
    g_Played.push_back({animator->get_gameObject()->get_name()->ToUtf8(), hash, layer, normalizedTime});
}
} // namespace

OrvexEngine::Animator* NewAnimator(script_world::ScriptWorld& world, const char* name)
{
    OrvexEngine::GameObject* object = world.NewObject(name);
    auto& native = *static_cast<::GameObject*>(object->GetCachedPtr());
    Component* animator = AddComponent(native, ::Animator::kClassID, nullptr);
    return static_cast<OrvexEngine::Animator*>(ToManagedObject(ScriptingWrapperFor(animator)));
}

PlayRecorder::PlayRecorder()
    : m_Binding("OrvexEngine.Animator::Play", reinterpret_cast<const void*>(&RecordPlay))
{
    g_Played.clear();
}

PlayRecorder::~PlayRecorder()
{
    g_Played.clear();
}

// Returns the live list, so later plays change it and the recorder's destruction empties it; copy
// it to keep a snapshot.
const std::vector<PlayedState>& PlayRecorder::Played() const
{
    return g_Played;
}

int32_t PlayRecorder::Hash(std::u16string_view state)
{
    return OrvexEngine::Animator::StringToHash(zembla::String::FromUtf16(state));
}
} // namespace sky_test
