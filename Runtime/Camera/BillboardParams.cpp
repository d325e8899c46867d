/*
 * Computes the vectors that orient billboards towards the viewer and runs the process-wide wind
 * manager. Camera set-up and BillboardParamsScope both go through SetBillboardCameraParams, which
 * writes three built-in vectors and one keyword bit; the scope snapshots these first and writes
 * them back in its destructor. InitializeBillboardParams creates the manager and installs
 * UpdateWind as the player loop's hook, which then passes the current time to WindManager::Update.
 * The cached keyword index and the manager pointer are plain file-level state with no locking.
 */
#include "Runtime/Camera/BillboardParams.h"

#include <cmath>
#include <new>

#include "Runtime/Foundation/Containers/MemoryPool.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"

const char* const kBillboardPropertyNames[21] = {
    "orvex_BillboardTangent",
    "orvex_BillboardNormal",
    "orvex_BillboardCameraParams",
    "orvex_BillboardInfo",
    "orvex_BillboardSize",
    "orvex_BillboardImageTexCoords0",
    "orvex_BillboardImageTexCoords1",
    "orvex_BillboardImageTexCoords2",
    "orvex_BillboardImageTexCoords3",
    "orvex_BillboardImageTexCoords4",
    "orvex_BillboardImageTexCoords5",
    "orvex_BillboardImageTexCoords6",
    "orvex_BillboardImageTexCoords7",
    "orvex_BillboardImageTexCoords8",
    "orvex_BillboardImageTexCoords9",
    "orvex_BillboardImageTexCoords10",
    "orvex_BillboardImageTexCoords11",
    "orvex_BillboardImageTexCoords12",
    "orvex_BillboardImageTexCoords13",
    "orvex_BillboardImageTexCoords14",
    "orvex_BillboardImageTexCoords15",
};

const char* const kTreeWindPropertyNames[17] = {
    "_ST_WindVector",      "_ST_WindGlobal",       "_ST_WindBranch",           "_ST_WindBranchTwitch",
    "_ST_WindBranchWhip",  "_ST_WindBranchAnchor", "_ST_WindBranchAdherences", "_ST_WindTurbulences",
    "_ST_WindLeaf1Ripple", "_ST_WindLeaf1Tumble",  "_ST_WindLeaf1Twitch",      "_ST_WindLeaf2Ripple",
    "_ST_WindLeaf2Tumble", "_ST_WindLeaf2Twitch",  "_ST_WindFrondRipple",      "_ST_WindAnimation",
    "_WindEnabled",
};

namespace
{
// Negative means not looked up yet. CleanupBillboardParams leaves it alone, so the index is kept
// across a clean-up and a new start.
int s_FaceCameraPosKeyword = -1;
WindManager* s_WindManager = nullptr;
// A local wind state: the block size of the pool.
const int kLocalWindStateSize = 256;
// This is 128 times the block size: 32768 / 256.
const int kLocalWindPoolBubbleSize = 32 * 1024;

void UpdateWind()
{
    // The hook can outlast the manager only as a harmless call: a null pointer ends it here.
    if (s_WindManager == nullptr)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the time is a constant 0.0, so the wind is summed on the first call
    // and then stays as it is.
    s_WindManager->Update(time != nullptr ? time->GetCurTime() : 0.0);
}
} // namespace

// The wind time starts at -1.0 so that a first update at time 0.0 still counts as a change and
// sums the sources.
WindManager::WindManager() : m_GlobalWind(0.0f, 0.0f, 0.0f), m_LastTime(0.0), m_WindTime(-1.0)
{
    // Raw memory plus placement new: the destructor has to undo both steps separately and free
    // with the same kMemPoolAlloc label.
    void* memory = MemoryManagerAllocate(sizeof(MemoryPool), alignof(MemoryPool), kMemPoolAlloc,
                                         kAllocateOptionNone, __FILE__, __LINE__);
    m_LocalWindPool = new (memory)
        MemoryPool(false, "SpeedTreeLocalWind", kLocalWindStateSize, kLocalWindPoolBubbleSize, kMemPoolAlloc);
}

WindManager::~WindManager()
{
    // The pool was built by placement new, so its destructor must be run by hand before the memory
    // goes back. The wind sources are not deleted: the manager only borrows their pointers.
    m_LocalWindPool->~MemoryPool();
    MemoryManagerFree(m_LocalWindPool, kMemPoolAlloc);
}

// Removes the first match only. AddWindSource does not look for duplicates, so a source added
// twice needs two removals; an unknown source changes nothing.
void WindManager::RemoveWindSource(const WindSource* source)
{
    for (size_t i = 0; i < m_Sources.size(); ++i)
    {
        if (m_Sources[i] == source)
        {
            m_Sources.erase(m_Sources.begin() + i);
            return;
        }
    }
}

void WindManager::Update(double time)
{
    m_LastTime = time;
    // The exact comparison skips the sum while time stands still, so a source added or removed
    // meanwhile shows in the global wind only once the time differs.
    if (time != m_WindTime)
    {
        m_WindTime = time;
        Vector3f wind(0.0f, 0.0f, 0.0f);
        // Each source adds direction times strength: (1,0,0) at 2 and (0,0,1) at 3 give (2,0,3),
        // and no sources give zero. The pointers are read here, so a source must be removed before
        // it is destroyed.
        for (const WindSource* source : m_Sources)
            wind = Vector3f(wind.x + source->direction.x * source->strength,
                            wind.y + source->direction.y * source->strength,
                            wind.z + source->direction.z * source->strength);
        m_GlobalWind = wind;
    }
    // No local wind states are registered by the engine: nothing to advance.
}

// The block belongs to this manager's pool: give it back through FreeLocalWindState, and do not
// use it after the manager is gone.
void* WindManager::AllocateLocalWindState()
{
    return m_LocalWindPool->Allocate();
}

void WindManager::FreeLocalWindState(void* state)
{
    m_LocalWindPool->Deallocate(state);
}

WindManager* GetWindManagerPtr()
{
    return s_WindManager;
}

int GetBillboardFaceCameraPosKeyword()
{
    if (s_FaceCameraPosKeyword < 0)
        s_FaceCameraPosKeyword = GetShaderKeywordIndex("BILLBOARD_FACE_CAMERA_POS");
    return s_FaceCameraPosKeyword;
}

float SetBillboardCameraParams(ShaderKeywordSet& keywords, BuiltinShaderParamValues& builtinParams,
                               bool faceCameraPosition, const Matrix4x4f& viewMatrix,
                               const Vector3f& viewerPosition)
{
    const int keyword = GetBillboardFaceCameraPosKeyword();
    // The set packs 64 keywords into each word, so keyword 70 would be bit 6 of word 1. The other
    // bits must survive, hence the inverted mask.
    if (faceCameraPosition)
        keywords.Enable(keyword);
    else
        keywords.bits[keyword / 64] &= ~(uint64_t(1) << (keyword % 64));

    // Only x and z of the view's third row are used, which keeps the tangent horizontal. An
    // identity view gives zx = 0 and zz = 1, so the tangent is (-1,0,0), the normal (0,0,1) and
    // the angle atan2(1, 0), about 1.571.
    const float zx = viewMatrix.Get(2, 0);
    const float zz = viewMatrix.Get(2, 2);
    Vector3f tangent(-zz, 0.0f, zx);
    const float lengthSquared = tangent.x * tangent.x + tangent.y * tangent.y + tangent.z * tangent.z;
    // Looking almost straight up or down leaves next to nothing in x and z, and normalizing that
    // would amplify noise. The view's first row stands in, taken as it is without normalizing.
    if (lengthSquared <= 0.000001f)
        tangent = Vector3f(viewMatrix.Get(0, 0), viewMatrix.Get(0, 1), viewMatrix.Get(0, 2));
    else
    {
        const float inverse = 1.0f / std::sqrt(lengthSquared);
        tangent = Vector3f(tangent.x * inverse, tangent.y * inverse, tangent.z * inverse);
    }
    Vector3f normal(tangent.z, 0.0f, -tangent.x);
    const float normalLength = std::sqrt(normal.x * normal.x + normal.z * normal.z);
    // The fallback tangent may have no x or z part; the normal then stays zero instead of being
    // divided by zero.
    if (normalLength > 0.0f)
        normal = Vector3f(normal.x / normalLength, 0.0f, normal.z / normalLength);
    // atan2 returns negative angles for half the circle, and a full turn is added to those:
    // tangent (1,0,0) gives -1.571, stored as 4.712.
    float angle = std::atan2(-tangent.x, tangent.z);
    if (angle < 0.0f)
        angle += 6.2831855f;

    builtinParams.vectors[kShaderVecBillboardNormal] = Vector4f(normal.x, normal.y, normal.z, 0.0f);
    builtinParams.vectors[kShaderVecBillboardTangent] = Vector4f(tangent.x, tangent.y, tangent.z, 0.0f);
    // The heading angle travels in the w component, next to the viewer position.
    builtinParams.vectors[kShaderVecBillboardCameraParams] =
        Vector4f(viewerPosition.x, viewerPosition.y, viewerPosition.z, angle);
    return angle;
}

float SetupBillboardCameraParams(const Matrix4x4f& viewMatrix, const Vector3f& viewerPosition)
{
    // Must come before GetGfxDevice below. The 0.0 returned here is also a valid heading, so
    // callers cannot tell the two apart.
    if (!IsGfxDevice())
        return 0.0f;
    const QualitySettings* quality = GetQualitySettingsIfExists();
    // The order of the tests matters: GetCurrent is reached only when settings exist and hold at
    // least one level.
    const bool faceCameraPosition = quality != nullptr && quality->GetQualitySettingsCount() > 0 &&
                                    quality->GetCurrent().billboardsFaceCameraPosition;
    return SetBillboardCameraParams(GlobalPassContext().keywords, GetGfxDevice().GetBuiltinParamValues(),
                                    faceCameraPosition, viewMatrix, viewerPosition);
}

// Takes the snapshot, so it has to run before Set. Only pointers to the two arguments are kept,
// and both must outlive the scope.
void BillboardParamsScope::Open(ShaderKeywordSet& keywords, BuiltinShaderParamValues& builtinParams)
{
    m_Keywords = &keywords;
    m_Params = &builtinParams;
    m_Saved[0] = builtinParams.vectors[kShaderVecBillboardNormal];
    m_Saved[1] = builtinParams.vectors[kShaderVecBillboardTangent];
    m_Saved[2] = builtinParams.vectors[kShaderVecBillboardCameraParams];
    m_SavedKeyword = keywords.IsEnabled(GetBillboardFaceCameraPosKeyword());
    m_Modified = false;
}

void BillboardParamsScope::Set(bool faceCameraPosition, const Matrix4x4f& viewMatrix,
                               const Vector3f& viewerPosition)
{
    // A scope that was never opened has nothing to write to, so Set does nothing.
    if (m_Keywords == nullptr)
        return;
    SetBillboardCameraParams(*m_Keywords, *m_Params, faceCameraPosition, viewMatrix, viewerPosition);
    m_Modified = true;
}

BillboardParamsScope::~BillboardParamsScope()
{
    // Also covers a scope that was never opened, whose pointers are still null.
    if (!m_Modified)
        return;
    const int keyword = GetBillboardFaceCameraPosKeyword();
    if (m_SavedKeyword)
        m_Keywords->Enable(keyword);
    else
        m_Keywords->bits[keyword / 64] &= ~(uint64_t(1) << (keyword % 64));
    m_Params->vectors[kShaderVecBillboardNormal] = m_Saved[0];
    m_Params->vectors[kShaderVecBillboardTangent] = m_Saved[1];
    m_Params->vectors[kShaderVecBillboardCameraParams] = m_Saved[2];
}

void InitializeBillboardParams()
{
    // The returned names are dropped; the calls are made for the registration alone, in array
    // order.
    for (const char* name : kBillboardPropertyNames)
        FastPropertyName::LookupOrRegister(name);
    for (const char* name : kTreeWindPropertyNames)
        FastPropertyName::LookupOrRegister(name);
    GetBillboardFaceCameraPosKeyword();
    // A repeated start keeps the existing manager together with its sources.
    if (s_WindManager == nullptr)
        s_WindManager = new WindManager();
    GetPlayerLoopHooks().WindUpdate = &UpdateWind;
}

void CleanupBillboardParams()
{
    // The hook is cleared only if it is still this one, so another function installed since then
    // stays in place. Registered names and the keyword are not undone.
    if (GetPlayerLoopHooks().WindUpdate == &UpdateWind)
        GetPlayerLoopHooks().WindUpdate = nullptr;
    delete s_WindManager;
    s_WindManager = nullptr;
}
