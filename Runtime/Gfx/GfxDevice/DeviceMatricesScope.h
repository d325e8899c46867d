#pragma once

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Gfx/GfxDevice/DeviceMatrixUtility.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"

// Saves the device's world, view and projection matrices and puts them back
// (projection, view, world) when it goes out of scope, refreshing the
// device's frustum planes.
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
        m_Device.SetProjectionMatrix(m_Projection);
        m_Device.SetViewMatrix(m_View);
        m_Device.SetWorldMatrix(m_World);
        UpdateDeviceFrustumPlanes(m_Device);
    }
    DeviceMatricesScope(const DeviceMatricesScope&) = delete;
    DeviceMatricesScope& operator=(const DeviceMatricesScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// The same for the view and projection matrices only.
class DeviceViewProjectionScope
{
public:
    explicit DeviceViewProjectionScope(GfxDevice& device)
        : m_Device(device), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
    {
    }
    ~DeviceViewProjectionScope()
    {
        m_Device.SetProjectionMatrix(m_Projection);
        m_Device.SetViewMatrix(m_View);
        UpdateDeviceFrustumPlanes(m_Device);
    }
    DeviceViewProjectionScope(const DeviceViewProjectionScope&) = delete;
    DeviceViewProjectionScope& operator=(const DeviceViewProjectionScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};
