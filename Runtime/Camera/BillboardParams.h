#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"

class MemoryPool;
struct BuiltinShaderParamValues;

// The viewer vectors that billboard shaders orient their quads with, written
// into the device's built-in vectors at every camera set-up and shadow
// render, and the keyword "BILLBOARD_FACE_CAMERA_POS".
//
// Main thread only.

// Indices of the three billboard vectors among the built-in vectors.
enum BillboardShaderVectorParam
{
    kShaderVecBillboardNormal = 115,
    kShaderVecBillboardTangent = 116,
    kShaderVecBillboardCameraParams = 117,
};

// Sets or clears the keyword bit and writes the normal, the tangent and the
// camera parameters (viewer position, heading angle) from the view matrix.
// Returns the heading angle in [0, 2 pi).
float SetBillboardCameraParams(ShaderKeywordSet& keywords, BuiltinShaderParamValues& builtinParams,
                               bool faceCameraPosition, const Matrix4x4f& viewMatrix,
                               const Vector3f& viewerPosition);

// The camera set-up's call: the global pass keywords, the current device's
// built-in vectors and the "billboardsFaceCameraPosition" option of the
// current quality level (off without quality settings). Nothing without a
// device.
float SetupBillboardCameraParams(const Matrix4x4f& viewMatrix, const Vector3f& viewerPosition);

// The keyword's index; registers the keyword on first use.
int GetBillboardFaceCameraPosKeyword();

// Keeps the billboard vectors and the keyword bit while a shadow render sets
// them from a light's point of view, and puts them back when it closes
// (only when Set was called).
class BillboardParamsScope
{
public:
    BillboardParamsScope() = default;
    BillboardParamsScope(ShaderKeywordSet& keywords, BuiltinShaderParamValues& builtinParams)
    {
        Open(keywords, builtinParams);
    }
    ~BillboardParamsScope();
    BillboardParamsScope(const BillboardParamsScope&) = delete;
    BillboardParamsScope& operator=(const BillboardParamsScope&) = delete;

    void Open(ShaderKeywordSet& keywords, BuiltinShaderParamValues& builtinParams);
    void Set(bool faceCameraPosition, const Matrix4x4f& viewMatrix, const Vector3f& viewerPosition);

private:
    ShaderKeywordSet* m_Keywords = nullptr;
    BuiltinShaderParamValues* m_Params = nullptr;
    Vector4f m_Saved[3];
    bool m_SavedKeyword = false;
    bool m_Modified = false;
};

// The names registered at start, in order: the billboard properties, then
// the tree-wind constants.
extern const char* const kBillboardPropertyNames[21];
extern const char* const kTreeWindPropertyNames[17];

// The wind of tree shaders: a global wind vector summed from directional
// wind sources, recomputed when the time has moved since the last update,
// and local wind states advanced every frame. Local states come from the
// "SpeedTreeLocalWind" block pool. The engine registers no wind source or
// state of its own.
class WindManager
{
public:
    struct WindSource
    {
        Vector3f direction;
        float strength;
    };

    WindManager();
    ~WindManager();
    WindManager(const WindManager&) = delete;
    WindManager& operator=(const WindManager&) = delete;

    // Once per frame (the player loop's wind hook).
    void Update(double time);

    void AddWindSource(const WindSource* source) { m_Sources.push_back(source); }
    void RemoveWindSource(const WindSource* source);
    const Vector3f& GetGlobalWind() const { return m_GlobalWind; }
    double GetLastTime() const { return m_LastTime; }
    // A block of the local wind state pool.
    void* AllocateLocalWindState();
    void FreeLocalWindState(void* state);

private:
    dynamic_array<const WindSource*> m_Sources;
    Vector3f m_GlobalWind;
    double m_LastTime;
    double m_WindTime;
    MemoryPool* m_LocalWindPool;
};

// The process-wide wind manager; null before start-up and after clean-up.
WindManager* GetWindManagerPtr();

// Start-up and shutdown: registers the billboard and tree-wind property
// names and the keyword, creates the wind manager and installs its update as
// the player loop's wind hook; the clean-up frees them.
void InitializeBillboardParams();
void CleanupBillboardParams();
