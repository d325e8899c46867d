#pragma once

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"

// Saves the device's world, view and projection matrices and puts them back
// when it goes out of scope.
class DeviceMatricesScope
{
public:
    explicit DeviceMatricesScope(GfxDevice& device)
        : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
          m_Projection(device.GetProjectionMatrix())
    {
    }
    ~DeviceMatricesScope()
    {
        m_Device.SetViewMatrix(m_View);
        m_Device.SetWorldMatrix(m_World);
        m_Device.SetProjectionMatrix(m_Projection);
    }
    DeviceMatricesScope(const DeviceMatricesScope&) = delete;
    DeviceMatricesScope& operator=(const DeviceMatricesScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// The orthographic projection of the unit square (0 to 1 on both axes) with
// identity view and world matrices.
inline void SetUnitOrthoProjection(bool /*flag*/, GfxDevice& device, float zNear, float zFar)
{
    Matrix4x4f matrix;
    matrix.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, zNear, zFar);
    device.SetProjectionMatrix(matrix);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
}
