#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

class Object;
class RenderTexture;

// The call of one image filter: the filter's object, the rendered image and the
// texture the filter must fill (null for the back buffer). Script components
// are called through the scripting bridge's entry of this shape; native code
// registers its own functions the same way.
typedef void (*ImageFilterFunction)(Object* component, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    Object* component = nullptr;
    ImageFilterFunction function = nullptr;
    // The filter turns a high-dynamic-range image into a low-dynamic-range one.
    bool transformsToLDR = false;
    // The filter runs after the opaque geometry instead of at the end.
    bool afterOpaque = false;
    // The filter's place among the components of its game object: a new
    // entry goes after the last entry whose index is not greater.
    int componentIndex = 0;
};

typedef dynamic_array<ImageFilter> ImageFilters;

enum ImageFilterStage
{
    kImageFilterStageFinal = 0,
    kImageFilterStageAfterOpaque = 1,
};

// The image filters of one camera: the after-opaque and the final list, and
// the two temporaries a stage alternates between. Main thread only.
class ImageFilterRecord
{
public:
    ImageFilterRecord();
    ~ImageFilterRecord();
    ImageFilterRecord(const ImageFilterRecord&) = delete;
    ImageFilterRecord& operator=(const ImageFilterRecord&) = delete;

    // Inserts the filter into its list after the last entry whose component
    // index is not greater than its own.
    void AddImageFilter(const ImageFilter& filter);
    // Drops every entry with this object and function from both lists.
    void RemoveImageFilter(Object* component, ImageFilterFunction function);

    const ImageFilters& GetAfterOpaqueFilters() const { return m_AfterOpaqueFilters; }
    const ImageFilters& GetFinalFilters() const { return m_FinalFilters; }
    bool IsEmpty() const { return m_AfterOpaqueFilters.empty() && m_FinalFilters.empty(); }

    // Takes the two temporaries for the frame: nothing when both lists are
    // empty and force is clear. Logs once per run when the device cannot run
    // image filters.
    void Prepare(bool force, bool hdr, int antiAliasing);

    // Runs one stage (kImageFilterStageAfterOpaque or kImageFilterStageFinal)
    // into the destination (null for the back buffer). intermediate: the
    // camera renders through an intermediate texture; copyDecision: the
    // camera's image was copied into the stage's source.
    void RunStage(RenderTexture* destination, bool intermediate, int stage, bool copyDecision, bool hdr);

    // The texture the final stage reads from.
    RenderTexture* GetStageSource(bool intermediate, bool copyDecision) const;

    // The active texture when a stage began, afterwards the texture its
    // output ended in.
    RenderTexture* GetCurrentTexture() const { return m_CurrentTexture; }

    // The first temporary has a depth buffer and receives the camera's image;
    // the second has none.
    RenderTexture* GetFirstTemporary() const { return m_FirstTemporary; }
    RenderTexture* GetSecondTemporary() const { return m_SecondTemporary; }

    // Gives both temporaries back to the pool.
    void ReleaseTemporaries();

private:
    ImageFilters m_AfterOpaqueFilters;
    ImageFilters m_FinalFilters;
    RenderTexture* m_FirstTemporary = nullptr;
    RenderTexture* m_SecondTemporary = nullptr;
    RenderTexture* m_CurrentTexture = nullptr;
};

// Takes an "ImageEffects Temp" texture of the current camera's pixel size from
// the pool of temporaries. Null when the pool cannot make one.
RenderTexture* GetImageEffectTemporary(bool depth, bool hdr, int antiAliasing);
