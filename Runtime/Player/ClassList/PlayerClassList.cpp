/*
 * Ties a fixed set of engine classes to the program by holding the addresses of their
 * RegisterClass functions in a table. LinkPlayerClasses walks that table and counts its entries
 * but calls none of them, so it registers nothing itself. Apart from the table, a static object
 * installs the camera rendering while the program's static objects are constructed. That part
 * takes effect wherever this unit is linked, without waiting for a call to LinkPlayerClasses.
 */
#include "Runtime/Player/ClassList/PlayerClassList.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/Flares.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Files/Loading/PreloadData.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Files/ResourceManager/ResourceManager.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics/Physics2D/PolygonCollider2D.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Physics/Colliders/BoxCollider.h"
#include "Runtime/Physics/Colliders/SphereCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/CGProgram.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/Text/TextMesh/TextMesh.h"

namespace
{
// The render loops fill their camera render slots while the program starts,
// as the classes above the object model install their callbacks: every
// program with this list draws with its cameras.
struct CameraRenderingInstallation
{
    // C++ leaves the order of static construction between units open, so the installation must not
    // depend on static objects of other units having been constructed.
    CameraRenderingInstallation() { InstallCameraRendering(); }
} s_CameraRenderingInstallation;

// Taking a function's address makes the linker bring in the unit that defines it. The order of the
// entries has no effect, since they are only counted. A class added here needs its header included
// above.
const ClassCallback kPlayerClasses[] = {
    &PlayerSettings::RegisterClass,
    &InputManager::RegisterClass,
    &MonoManager::RegisterClass,
    &GraphicsSettings::RegisterClass,
    &TimeManager::RegisterClass,
    &BuildSettings::RegisterClass,
    &QualitySettings::RegisterClass,
    &ResourceManager::RegisterClass,
    &RuntimeInitializeOnLoadManager::RegisterClass,
    &PreloadData::RegisterClass,
    &Shader::RegisterClass,
    &ScriptMapper::RegisterClass,
    &CGProgram::RegisterClass,
    &Renderer::RegisterClass,
    &MeshRenderer::RegisterClass,
    &MeshFilter::RegisterClass,
    &GUILayer::RegisterClass,
    &FlareLayer::RegisterClass,
    &SpriteRenderer::RegisterClass,
    &PhysicsManager::RegisterClass,
    &Rigidbody::RegisterClass,
    &Collider::RegisterClass,
    &BoxCollider::RegisterClass,
    &SphereCollider::RegisterClass,
    &Physics2DSettings::RegisterClass,
    &PhysicsMaterial2D::RegisterClass,
    &BoxCollider2D::RegisterClass,
    &EdgeCollider2D::RegisterClass,
    &PolygonCollider2D::RegisterClass,
    &TextRenderingPrivate::Font::RegisterClass,
    &TextRenderingPrivate::TextMesh::RegisterClass,
    &AudioManager::RegisterClass,
    &ParticleSystem::RegisterClass,
    &ParticleSystemRenderer::RegisterClass,
};
} // namespace

size_t LinkPlayerClasses()
{
    // The table is read through a volatile pointer so that it, and the
    // references to the classes' units, stay in the program.
    const ClassCallback* volatile table = kPlayerClasses;
    // The pointer itself is volatile, so it is read again for each entry and the compiler cannot
    // fold the whole count into a constant and drop the table.
    size_t count = 0;
    for (size_t i = 0; i < sizeof(kPlayerClasses) / sizeof(kPlayerClasses[0]); ++i)
        count += table[i] != nullptr ? 1 : 0;
    // With no null entry this equals the length of the table, at present 34. The length is worked
    // out with sizeof, so a new entry needs no other change.
    return count;
}
