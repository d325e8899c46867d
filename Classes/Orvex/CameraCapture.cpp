/*
 * Runs one camera as a capture session and hands its pictures on as textures. initCapture builds
 * the input, output and session and picks a preset and frame rate; start and pause then run and
 * halt that session, and stop takes it apart. While it runs, captureOutput turns each sample
 * buffer into a texture through the sampling state and passes the handle on with the user data.
 * start and pause do nothing without a session, so they have an effect only between a successful
 * initCapture and stop.
 */
#include "Classes/Orvex/CameraCapture.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "Classes/OrvexAppController.h"
#include "Runtime/Audio/Video/CameraFrames.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
void AssertMessage(const char* message)
{
    ReportLogMessage(message, 0, __FILE__, __LINE__, kLogModeAssert, 0);
}
} // namespace

CameraCaptureController::~CameraCaptureController()
{
    // The output has this object as its delegate, so capture must end before the object goes.
    // After an earlier stop() this finds nothing left to release.
    stop();
}

bool CameraCaptureController::initCapture(ios::AVCaptureDevice* device, int64_t width, int64_t height,
                                          float fps)
{
    if (GetCaptureAuthorizationStatus(1) == 2)
        return false;
    _captureDevice = device;
    ios::NSError error;
    _captureInput = ios::AVCaptureDeviceInput::Make(device, &error);
    _captureOutput = ios::AVCaptureVideoDataOutput::Make();
    if (_captureOutput == nullptr || _captureInput == nullptr)
    {
        _captureInput.reset();
        _captureOutput.reset();
        _captureDevice = nullptr;
        return false;
    }
    _captureOutput->setAlwaysDiscardsLateVideoFrames(true);

    // Frame durations may be set only while the device is locked. If the lock fails, set-up goes
    // on with the rates the device already has.
    if (device->lockForConfiguration(nullptr))
    {
        if (const ios::AVFrameRateRange* range = pickFrameRateRange(fps))
        {
            if (device->answersActiveFrameDurations())
            {
                // The requested rate selects the range; the limits set are the range's own
                // shortest and longest durations.
                device->setActiveVideoMinFrameDuration(range->minFrameDuration);
                device->setActiveVideoMaxFrameDuration(range->maxFrameDuration);
            }
        }
        else
        {
            // A device without active formats: the output limits the rate.
            _captureOutput->setMinFrameDuration(ios::CMTimeMake(1, static_cast<int32_t>(fps)));
        }
        device->unlockForConfiguration();
    }

    _captureOutput->setSampleBufferDelegate(this);
    _captureOutput->setPixelFormat(ios::kCVPixelFormatType_32BGRA_Video);

    _captureSession = std::make_unique<ios::AVCaptureSession>();
    _captureSession->addInput(_captureInput.get());
    _captureSession->addOutput(_captureOutput.get());
    _captureSession->setSessionPreset(pickPresetFromWidth(width, height));
    // A repeated initCapture without stop() in between releases the old sampling state before
    // making a new one.
    if (m_SamplingInitialized)
        CMVideoSampling_Uninitialize(&_cmVideoSampling);
    CMVideoSampling_Initialize(&_cmVideoSampling);
    m_SamplingInitialized = true;
    // The size reads as zero until the first frame brings the real one.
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
    // Starts far from any real width so that the first accepted preset wins. For 1000 the
    // distances are 648, 360, 280 and 920, which gives 1280x720; for 960, 640 and 1280 tie at 320
    // and the strict comparison keeps 640x480.
    int64_t bestWidth = -10000;
    for (const auto& entry : kPresets)
    {
        if (std::llabs(entry.width - width) < std::llabs(bestWidth - width) && _captureSession != nullptr &&
            _captureSession->canSetSessionPreset(entry.preset))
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
    if (_captureDevice == nullptr || !_captureDevice->answersActiveFormat())
        return nullptr;
    const ios::AVFrameRateRange* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const ios::AVFrameRateRange& range : _captureDevice->activeFormat().videoSupportedFrameRateRanges)
    {
        const double rate = fps;
        // Clamps the rate into the range, so the distance is zero when the range contains it. For
        // 60, a range of 1 to 30 is 30 away and one of 1 to 60 is 0 away; on a tie the earlier
        // range stays.
        const double clamped = rate > range.maxFrameRate   ? range.maxFrameRate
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
    const intptr_t texture = CMVideoSampling_SampleBuffer(&_cmVideoSampling, sampleBuffer, &width, &height);
    m_Width = width;
    m_Height = height;
    ReportCameraFrame(static_cast<uint64_t>(texture), _userData);
}

void CameraCaptureController::start()
{
    if (_captureSession != nullptr)
        _captureSession->startRunning();
}

void CameraCaptureController::pause()
{
    if (_captureSession != nullptr)
        _captureSession->stopRunning();
}

void CameraCaptureController::stop()
{
    if (_captureSession != nullptr)
    {
        // Input and output are detached while their pointers are still valid, then freed. The
        // sampling state goes last, when no session is left to deliver a frame into it.
        _captureSession->stopRunning();
        _captureSession->removeInput(_captureInput.get());
        _captureSession->removeOutput(_captureOutput.get());
    }
    _captureDevice = nullptr;
    _captureInput.reset();
    _captureOutput.reset();
    _captureSession.reset();
    if (m_SamplingInitialized)
    {
        CMVideoSampling_Uninitialize(&_cmVideoSampling);
        m_SamplingInitialized = false;
    }
}
