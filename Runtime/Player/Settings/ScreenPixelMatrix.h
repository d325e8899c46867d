#pragma once

class GfxDevice;

// The viewport becomes the whole screen and the projection its pixels, with an
// identity view matrix. Does nothing without a screen manager.
void SetupFullScreenPixelMatrix(GfxDevice& device);
