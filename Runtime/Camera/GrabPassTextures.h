#pragma once

// Grab passes take their textures from the render-buffer manager's pool and
// grab the current camera's render rectangle. The manager installs these
// services with itself and takes them out again on its clean-up.
void InstallGrabPassServices();
void RemoveGrabPassServices();
