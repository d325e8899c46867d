#pragma once

// The cameras of the render registry as super-sampled screenshots shift and
// restore them: the screenshot module's camera hooks. Main thread only.

// Sets and clears the hooks (the camera class's start-up and clean-up).
void InstallScreenshotCameraHooks();
void RemoveScreenshotCameraHooks();
