#pragma once

// The sample scene's animated quad, shared by the scene writer, the sample
// script that starts it and the screenshot test that follows it. The opaque
// quad hangs from a parent at its place that carries an Animator; its
// controller has one layer with the states "Idle" (the entry state) and
// "Slide", each a one-leaf tree over the one clip: a 1 s streamed clip moving
// the quad's local position along x from kSampleSlideFrom to kSampleSlideTo
// at a constant speed, then holding there. "Idle" plays it at speed 0, so the
// quad rests at the start; at its given Update the script plays "Slide".

constexpr const char* kSampleSlideParentName = "SampleSlider";
constexpr const char* kSampleSlideControllerName = "SampleSlideController";
constexpr const char* kSampleSlideClipName = "SampleSlide";
constexpr const char* kSampleIdleStateName = "Idle";
constexpr const char* kSampleSlideStateName = "Slide";
constexpr float kSampleSlideFrom = 0.0f;
constexpr float kSampleSlideTo = 1.0f;
constexpr float kSampleSlideSeconds = 1.0f;
constexpr int kSampleSlideUpdate = 2;

// The quad's local x after `seconds` of "Slide".
constexpr float SampleSlideX(float seconds)
{
    const float t = seconds < 0.0f ? 0.0f : (seconds > kSampleSlideSeconds ? kSampleSlideSeconds : seconds);
    return kSampleSlideFrom + (kSampleSlideTo - kSampleSlideFrom) * t / kSampleSlideSeconds;
}
