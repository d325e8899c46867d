#pragma once

class Camera;

// The tag of main cameras ("MainCamera").
constexpr int kMainCameraTag = 5;

// The first enabled camera on an active game object tagged "MainCamera",
// null when there is none. Main thread.
Camera* FindMainCamera();
