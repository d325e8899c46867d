#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Classes/Orvex/CMVideoSampling.h"
#include "Platform/iOS/AVFoundation/Capture.h"

// One camera as a capture session whose frames become GPU textures for the
// core's camera texture record (ReportCameraFrame). The session preset is
// the one nearest the requested width, the frame-rate range the one nearest
// the requested rate. Frames arrive on the main queue. Main thread only.
class CameraCaptureController : public ios::AVCaptureVideoDataOutputSampleBufferDelegate
{
public:
    CameraCaptureController() = default;
    ~CameraCaptureController() override;
    CameraCaptureController(const CameraCaptureController&) = delete;
    CameraCaptureController& operator=(const CameraCaptureController&) = delete;

    // False when camera access is denied or the device gives no input or
    // output; nothing else happens then.
    bool initCapture(ios::AVCaptureDevice* device, int64_t width, int64_t height, float fps);
    void start();
    void pause();
    void stop();
    // Only the width counts; the high preset when none fits (an assertion).
    std::string pickPresetFromWidth(int64_t width, int64_t height) const;
    // Null without an active format; asserts when the format has no range.
    const ios::AVFrameRateRange* pickFrameRateRange(float fps) const;

    void captureOutput(ios::AVCaptureVideoDataOutput& output, ios::CMSampleBuffer* sampleBuffer) override;

    ios::AVCaptureDevice* captureDevice() const { return _captureDevice; }
    ios::AVCaptureSession* captureSession() const { return _captureSession.get(); }
    ios::AVCaptureDeviceInput* captureInput() const { return _captureInput.get(); }
    ios::AVCaptureVideoDataOutput* captureOutput() const { return _captureOutput.get(); }
    // The core's capture record, not owned (a CameraTextureRecord).
    void* userData() const { return _userData; }
    void setUserData(void* userData) { _userData = userData; }
    uint64_t width() const { return m_Width; }
    uint64_t height() const { return m_Height; }

private:
    ios::AVCaptureDevice* _captureDevice = nullptr;
    std::unique_ptr<ios::AVCaptureSession> _captureSession;
    std::unique_ptr<ios::AVCaptureDeviceInput> _captureInput;
    std::unique_ptr<ios::AVCaptureVideoDataOutput> _captureOutput;
    CMVideoSampling _cmVideoSampling;
    bool m_SamplingInitialized = false;
    void* _userData = nullptr;
    uint64_t m_Width = 0;
    uint64_t m_Height = 0;
};
