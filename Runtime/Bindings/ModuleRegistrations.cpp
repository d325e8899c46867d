// The registration of every linked optional module, kept by hand in the
// build's module order.
#include "Runtime/Animation/Module/KinetraAnimation.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Particles/ParticleSystemManager.h"
#include "Runtime/Physics/Navigation/NavigationManager.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/Modules/IMGUIModuleRegistration.h"
#include "Runtime/Text/TextMesh/GUIStyleDeviceDrawing.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/UI/UIModule.h"

namespace
{
void InitModuleRegistrations()
{
    RegisterPhysicsModule();
    RegisterPhysics2DModule();
    RegisterNavigationModule();
    RegisterTextRenderingModule();
    RegisterIMGUIModule();
    RegisterGUIStyleDeviceDrawing();
    RegisterAudioModule();
    RegisterUIModule();
    RegisterParticlesModule();
    RegisterAnimationModule();
}

// The object model runs the list on its first module start-up; it cannot name
// this unit, which builds above every module.
const bool s_Installed = (SetModuleRegistrations(&InitModuleRegistrations), true);
} // namespace
