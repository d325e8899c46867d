#include "Classes/Orvex/CameraCapture.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "Classes/OrvexAppController.h"
#include "Runtime/Audio/Video/CameraFrames.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
void AssertMessage(const char* message) { ReportLogMessage(message, 0, __FILE__, __LINE__, kLogModeAssert, 0); }
} // namespace

CameraCaptureController::~CameraCaptureController() { stop(); }

bool CameraCaptureController::initCapture(ios::AVCaptureDevice* device, int64_t width, int64_t height, float fps)
{
    if (GetCaptureAuthorizationStatus(1) == 2)
        return false;
    m_CaptureDevice = device;
    ios::NSError error;
    m_CaptureInput = ios::AVCaptureDeviceInput::Make(device, &error);
    m_CaptureOutput = ios::AVCaptureVideoDataOutput::Make();
    if (m_CaptureOutput == nullptr || m_CaptureInput == nullptr)
    {
        m_CaptureInput.reset();
        m_CaptureOutput.reset();
        m_CaptureDevice = nullptr;
        return false;
    }
    m_CaptureOutput->setAlwaysDiscardsLateVideoFrames(true);

    if (device->lockForConfiguration(nullptr))
    {
        if (const ios::AVFrameRateRange* range = pickFrameRateRange(fps))
        {
            if (device->answersActiveFrameDurations())
            {
                device->setActiveVideoMinFrameDuration(range->minFrameDuration);
                device->setActiveVideoMaxFrameDuration(range->maxFrameDuration);
            }
        }
        else
        {
            // A device without active formats: the output limits the rate.
            m_CaptureOutput->setMinFrameDuration(ios::CMTimeMake(1, static_cast<int32_t>(fps)));
        }
        device->unlockForConfiguration();
    }

    m_CaptureOutput->setSampleBufferDelegate(this);
    m_CaptureOutput->setPixelFormat(ios::kCVPixelFormatType_32BGRA_Video);

    m_CaptureSession = std::make_unique<ios::AVCaptureSession>();
    m_CaptureSession->addInput(m_CaptureInput.get());
    m_CaptureSession->addOutput(m_CaptureOutput.get());
    m_CaptureSession->setSessionPreset(pickPresetFromWidth(width, height));
    if (m_SamplingInitialized)
        CMVideoSampling_Uninitialize(&m_CMVideoSampling);
    CMVideoSampling_Initialize(&m_CMVideoSampling);
    m_SamplingInitialized = true;
    m_Width = 0;
    m_Height = 0;
    return true;
}

std::string CameraCaptureController::pickPresetFromWidth(int64_t width, int64_t) const
{
    static const struct
    {
        int64_t width;
        const char* preset;
    } kPresets[] = {{352, ios::kAVCaptureSessionPreset352x288},
                    {640, ios::kAVCaptureSessionPreset640x480},
                    {1280, ios::kAVCaptureSessionPreset1280x720},
                    {1920, ios::kAVCaptureSessionPreset1920x1080}};
    const char* chosen = nullptr;
    int64_t bestWidth = -10000;
    for (const auto& entry : kPresets)
    {
        if (std::llabs(entry.width - width) < std::llabs(bestWidth - width) && m_CaptureSession != nullptr &&
            m_CaptureSession->canSetSessionPreset(entry.preset))
        {
            chosen = entry.preset;
            bestWidth = entry.width;
        }
    }
    if (chosen == nullptr)
    {
        AssertMessage("Cannot pick capture preset");
        return ios::kAVCaptureSessionPresetHigh;
    }
    return chosen;
}

const ios::AVFrameRateRange* CameraCaptureController::pickFrameRateRange(float fps) const
{
    if (m_CaptureDevice == nullptr || !m_CaptureDevice->answersActiveFormat())
        return nullptr;
    const ios::AVFrameRateRange* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const ios::AVFrameRateRange& range : m_CaptureDevice->activeFormat().videoSupportedFrameRateRanges)
    {
        const double rate = fps;
        const double clamped = rate > range.maxFrameRate ? range.maxFrameRate
                               : rate > range.minFrameRate ? rate
                                                           : range.minFrameRate;
        const double distance = std::fabs(rate - clamped);
        if (distance < bestDistance)
        {
            best = &range;
            bestDistance = distance;
        }
    }
    if (best == nullptr)
        AssertMessage("Cannot pick frame rate range");
    return best;
}

void CameraCaptureController::captureOutput(ios::AVCaptureVideoDataOutput&, ios::CMSampleBuffer* sampleBuffer)
{
    size_t width = 0, height = 0;
    const intptr_t texture = CMVideoSampling_SampleBuffer(&m_CMVideoSampling, sampleBuffer, &width, &height);
    m_Width = width;
    m_Height = height;
    ReportCameraFrame(static_cast<uint64_t>(texture), m_UserData);
}

void CameraCaptureController::start()
{
    if (m_CaptureSession != nullptr)
        m_CaptureSession->startRunning();
}

void CameraCaptureController::pause()
{
    if (m_CaptureSession != nullptr)
        m_CaptureSession->stopRunning();
}

void CameraCaptureController::stop()
{
    if (m_CaptureSession != nullptr)
    {
        m_CaptureSession->stopRunning();
        m_CaptureSession->removeInput(m_CaptureInput.get());
        m_CaptureSession->removeOutput(m_CaptureOutput.get());
    }
    m_CaptureDevice = nullptr;
    m_CaptureInput.reset();
    m_CaptureOutput.reset();
    m_CaptureSession.reset();
    if (m_SamplingInitialized)
    {
        CMVideoSampling_Uninitialize(&m_CMVideoSampling);
        m_SamplingInitialized = false;
    }
}
