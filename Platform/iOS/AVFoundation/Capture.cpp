/*
 * Simulates camera capture by handing scripted frames to the running sessions. Sessions enter a
 * shared list on construction and leave it on destruction. A device walks that list for each
 * frame, picks the running sessions that have it as an input, and queues one sample per output to
 * the main queue, where the output's delegate receives it. File-wide switches decide whether
 * outputs can be made and which authorization is reported.
 */
#include "Platform/iOS/AVFoundation/Capture.h"

#include <algorithm>
#include <cmath>

#include "Platform/iOS/Foundation/MainQueue.h"

namespace ios
{
const char* const kAVCaptureSessionPreset352x288 = "AVCaptureSessionPreset352x288";
const char* const kAVCaptureSessionPreset640x480 = "AVCaptureSessionPreset640x480";
const char* const kAVCaptureSessionPreset1280x720 = "AVCaptureSessionPreset1280x720";
const char* const kAVCaptureSessionPreset1920x1080 = "AVCaptureSessionPreset1920x1080";
const char* const kAVCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";

namespace
{
bool s_OutputFailure = false;
// Indexed directly by kind, 1 or 2; the accessors at the end keep other kinds out of the array.
int s_Authorization[3] = {1, 1, 1};

// Holds bare pointers without owning them; the session destructor removes its own entry, so none
// dangles.
std::vector<AVCaptureSession*>& Sessions()
{
    static std::vector<AVCaptureSession*> s_Sessions;
    return s_Sessions;
}

// A rate of 30 gives 1000/30000 s, and 29.97 gives 1000/29970 s, so fractional rates survive the
// integer timescale.
CMTime DurationOfRate(double rate)
{
    // One frame at a timescale of the rate in thousandths.
    return CMTimeMake(1000, int32_t(std::lround(rate * 1000.0)));
}
} // namespace

AVFrameRateRange MakeFrameRateRange(double minRate, double maxRate)
{
    // The durations swap places with the rates, because the highest rate has the shortest frame:
    // rates 2 to 30 give 1000/30000 s first, then 1000/2000 s.
    return AVFrameRateRange{minRate, maxRate, DurationOfRate(maxRate), DurationOfRate(minRate)};
}

AVCaptureDevice::AVCaptureDevice(std::set<std::string> presets, bool hasActiveFormat,
                                 AVCaptureDeviceFormat format)
    : m_Presets(std::move(presets)), m_HasActiveFormat(hasActiveFormat), m_Format(std::move(format))
{
}

bool AVCaptureDevice::lockForConfiguration(NSError* error)
{
    if (m_LockRefused)
    {
        if (error != nullptr)
            *error = NSError{-11852, "Cannot Use Camera"};
        return false;
    }
    m_Locked = true;
    return true;
}

void AVCaptureDevice::DeliverFrame(int32_t width, int32_t height, const std::vector<uint8_t>& bgra)
{
    // Counts up on every call, even if no session takes the frame, so skipped frames leave gaps in
    // the times: the fourth call after a start at 0 is stamped 3/30 s.
    const CMTime time = CMTimeMake(m_FrameNumber++, 30);
    for (AVCaptureSession* session : Sessions())
    {
        if (!session->isRunning())
            continue;
        const bool fromThisDevice =
            std::any_of(session->inputs().begin(), session->inputs().end(),
                        [this](AVCaptureDeviceInput* input) { return input->device() == this; });
        if (!fromThisDevice)
            continue;
        for (AVCaptureVideoDataOutput* output : session->outputs())
        {
            CVPixelBuffer* pixels = nullptr;
            if (CVPixelBufferCreate(width, height, kCVPixelFormatType_32BGRA, true, true, true, &pixels) !=
                kCVReturnSuccess)
                continue;
            pixels->imageContent = true;
            // Bytes of any other size are not copied, but the frame is still delivered.
            if (bgra.size() == pixels->bytes.size())
                pixels->bytes = bgra;
            auto* sample = new CMSampleBuffer();
            CVObjectCreated();
            sample->imageBuffer = pixels;
            sample->presentationTime = time;
            // The block holds a bare output pointer, which may be gone by the time it runs. This
            // shared flag outlives the output and must be tested before the pointer is used.
            std::shared_ptr<bool> alive = output->m_Alive;
            DispatchAsyncMain(
                [output, alive, sample]
                {
                    if (*alive && output->delegate() != nullptr)
                        output->delegate()->captureOutput(*output, sample);
                    // Drops the creating reference whether or not a delegate was called; a
                    // delegate that keeps the sample must retain it.
                    CVRelease(sample);
                });
        }
    }
}

std::unique_ptr<AVCaptureDeviceInput> AVCaptureDeviceInput::Make(AVCaptureDevice* device, NSError* error)
{
    if (device == nullptr || device->refusesInput())
    {
        if (error != nullptr)
            *error = NSError{-11814, "Cannot Record"};
        return nullptr;
    }
    return std::unique_ptr<AVCaptureDeviceInput>(new AVCaptureDeviceInput(device));
}

std::unique_ptr<AVCaptureVideoDataOutput> AVCaptureVideoDataOutput::Make()
{
    if (s_OutputFailure)
        return nullptr;
    return std::unique_ptr<AVCaptureVideoDataOutput>(new AVCaptureVideoDataOutput());
}

AVCaptureVideoDataOutput::~AVCaptureVideoDataOutput()
{
    *m_Alive = false;
}

// Stays in force until called again, and affects only outputs made afterwards.
void ScriptCaptureOutputFailure(bool fail)
{
    s_OutputFailure = fail;
}

AVCaptureSession::AVCaptureSession()
{
    Sessions().push_back(this);
}

AVCaptureSession::~AVCaptureSession()
{
    Sessions().erase(std::remove(Sessions().begin(), Sessions().end(), this), Sessions().end());
}

const std::vector<AVCaptureSession*>& AVCaptureSession::LiveSessions()
{
    return Sessions();
}

bool AVCaptureSession::canSetSessionPreset(const std::string& preset) const
{
    // Accepted without asking the inputs. With no inputs, every other preset passes too.
    if (preset == kAVCaptureSessionPresetHigh)
        return true;
    return std::all_of(m_Inputs.begin(), m_Inputs.end(),
                       [&](AVCaptureDeviceInput* input) { return input->device()->supportsPreset(preset); });
}

void AVCaptureSession::setSessionPreset(const std::string& preset)
{
    // An unsupported preset is silently ignored and the previous one stays.
    if (canSetSessionPreset(preset))
        m_Preset = preset;
}

void AVCaptureSession::addInput(AVCaptureDeviceInput* input)
{
    if (input != nullptr && std::find(m_Inputs.begin(), m_Inputs.end(), input) == m_Inputs.end())
        m_Inputs.push_back(input);
}

void AVCaptureSession::addOutput(AVCaptureVideoDataOutput* output)
{
    // Null and duplicates are ignored, so an output gets each frame once per session. The session
    // does not own it: remove it before destroying it.
    if (output != nullptr && std::find(m_Outputs.begin(), m_Outputs.end(), output) == m_Outputs.end())
        m_Outputs.push_back(output);
}

void AVCaptureSession::removeInput(AVCaptureDeviceInput* input)
{
    m_Inputs.erase(std::remove(m_Inputs.begin(), m_Inputs.end(), input), m_Inputs.end());
}

void AVCaptureSession::removeOutput(AVCaptureVideoDataOutput* output)
{
    m_Outputs.erase(std::remove(m_Outputs.begin(), m_Outputs.end(), output), m_Outputs.end());
}

int GetCaptureAuthorization(int kind)
{
    // An unknown kind reads as 2, whatever has been set.
    return kind == 1 || kind == 2 ? s_Authorization[kind] : 2;
}

void SetCaptureAuthorization(int kind, int status)
{
    if (kind == 1 || kind == 2)
        s_Authorization[kind] = status;
}
} // namespace ios
