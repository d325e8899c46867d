#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/ColorRGBA.h"

class Object;

// The start-up splash screen: for the first 4.5 seconds after the process
// started, the GUI pass of every display covers the frame with the logo and
// the lettering on a dark background; both fade out between 3.8 s and 4.5 s.
//
// Main thread only (the frame's GUI pass).

// A rectangle in screen pixels; a negative height draws the image upside down.
struct SplashRect
{
    float x;
    float y;
    float width;
    float height;
};

// Where the two images go at one moment of the splash.
struct SplashLayout
{
    int logoSize;
    SplashRect logo;
    SplashRect lettering;
    float alpha;
};

extern const char* const kSplashLogoImageName;      // "OrvexSplash-cube.png"
extern const char* const kSplashLetteringImageName; // "OrvexSplash-text.png"
const double kSplashLength = 4.5;

// The player settings' show-splash flag; false without player settings.
bool IsSplashScreenEnabled();
// 512 when the smaller side holds 2.3 logos of 512, else 256.
int SplashLogoSize(int width, int height);
// 1 until 3.8 s, then a smooth fade to 0 at 4.5 s.
float SplashAlpha(double seconds);
// The layout of a width x height screen; false once the splash is over.
bool CalculateSplashLayout(int width, int height, double seconds, SplashLayout& layout);

// Draws the splash over the current frame, when it is enabled and still on.
void DrawSplashScreen();
// The same at a given time since the splash started.
void DrawSplashScreenAt(double seconds);

// How the splash finds and draws its images: the built-in texture of a name
// (class Texture2D), and the GUI-texture draw of the render loops into a
// pixel rectangle with a tint. The default look-up asks the built-in
// resources and answers null, silently, for a name they do not list; without
// a draw function the splash draws nothing.
typedef Object* (*SplashImageLookup)(const char* name);
typedef void (*SplashImageDraw)(Object* image, const SplashRect& rect, const ColorRGBA32& tint);
void SetSplashScreenImageFunctions(SplashImageLookup lookup, SplashImageDraw draw);
// Puts the default look-up and no draw function back.
void ResetSplashScreenImageFunctions();
