#pragma once

// The loading controller brings the scene from its loading screen to the
// live sky view: it raises the anti-aliasing, arms the touch loop a second
// later, and runs the loading sequence, four steps in a fixed order
// (connection, location, path data, web information), each with a status
// label, a wait for what another component sets and a time window. A failed
// connection, location or path data step ends the sequence with the error
// panel, whose retry reloads the first scene; the web information step only
// marks its label. After the steps it waits (10 s at most) for the entry
// list, hands the view to the camera rig, fades the loading panels out,
// shows the introduction pages once per content version and reveals the
// scene.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"

namespace app_scripts
{
class LoadingController : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(LoadingController, OrvexEngine::MonoBehaviour)
public:
    virtual void Awake();
    // isLoading, anti-aliasing 4, EnableInputLater, then the sequence.
    virtual zembla::Ref<zembla::IEnumerator> Start();
    // After 1 s: the progress effect to 0 and the scene controller's touch
    // loop started on this component.
    virtual zembla::Ref<zembla::IEnumerator> EnableInputLater();
    virtual zembla::Ref<zembla::IEnumerator> RunLoadSequence();
    // ShowError and true when a step has failed.
    virtual bool CheckError();
    virtual zembla::Ref<zembla::IEnumerator> RevealScene();
    // errorMessage on the error text; the loading faders out, the error
    // faders in.
    virtual void ShowError();
    // The error panel out, the camera hidden, and after 0.3 s the scene with
    // build index 0.
    virtual zembla::Ref<zembla::IEnumerator> Restart();
    virtual void StartTimeKeeper();
    virtual zembla::Ref<zembla::IEnumerator> ConnectionStep();
    virtual zembla::Ref<zembla::IEnumerator> LocationStep();
    virtual zembla::Ref<zembla::IEnumerator> PathDataStep();
    virtual zembla::Ref<zembla::IEnumerator> WebInfoStep();
    // The wait window of a step: isWaiting from now until the seconds have
    // passed (the first frame's time counts in the frame it opens), unless a
    // step closes it first.
    virtual zembla::Ref<zembla::IEnumerator> StepTimeout(float seconds);
    virtual void ResetProgressEffect();

    static zembla::Ref<LoadingController> instance;

    float contentVersion;
    zembla::Ref<zembla::String> errorMessage;
    bool isLoading;
    bool hasError;
    zembla::Ref<OrvexEngine::Transform> lookTarget;
    zembla::Ref<OrvexEngine::Material> progressMaterial;
    bool isWaiting;
};
} // namespace app_scripts
