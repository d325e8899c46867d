#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/iOS/AVFoundation/AVFoundation.h"

namespace ios
{
// Capture devices, sessions, inputs and video data outputs. A test makes a
// device with the presets it supports and the frame-rate ranges of its
// active format, then delivers frames to it: each running session with an
// input of that device hands the frame to its output's delegate on the main
// queue. Main thread only.
extern const char* const kAVCaptureSessionPreset352x288;
extern const char* const kAVCaptureSessionPreset640x480;
extern const char* const kAVCaptureSessionPreset1280x720;
extern const char* const kAVCaptureSessionPreset1920x1080;
extern const char* const kAVCaptureSessionPresetHigh;

struct AVFrameRateRange
{
    double minFrameRate = 0.0;
    double maxFrameRate = 0.0;
    // 1 / max rate and 1 / min rate.
    CMTime minFrameDuration;
    CMTime maxFrameDuration;
};
AVFrameRateRange MakeFrameRateRange(double minRate, double maxRate);

struct AVCaptureDeviceFormat
{
    std::vector<AVFrameRateRange> videoSupportedFrameRateRanges;
};

class AVCaptureDevice
{
public:
    AVCaptureDevice(std::set<std::string> presets, bool hasActiveFormat, AVCaptureDeviceFormat format);

    bool supportsPreset(const std::string& preset) const { return m_Presets.count(preset) != 0; }
    // Devices of older systems answer no active format.
    bool answersActiveFormat() const { return m_HasActiveFormat; }
    const AVCaptureDeviceFormat& activeFormat() const { return m_Format; }
    bool answersActiveFrameDurations() const { return m_AnswersDurations; }
    void setAnswersActiveFrameDurations(bool answers) { m_AnswersDurations = answers; }
    bool lockForConfiguration(NSError* error);
    void unlockForConfiguration() { m_Locked = false; }
    bool isLocked() const { return m_Locked; }
    void setLockRefused(bool refused) { m_LockRefused = refused; }
    CMTime activeVideoMinFrameDuration() const { return m_MinDuration; }
    CMTime activeVideoMaxFrameDuration() const { return m_MaxDuration; }
    void setActiveVideoMinFrameDuration(const CMTime& duration) { m_MinDuration = duration; }
    void setActiveVideoMaxFrameDuration(const CMTime& duration) { m_MaxDuration = duration; }
    // No input can be made of a device that refuses it.
    bool refusesInput() const { return m_RefusesInput; }
    void setRefusesInput(bool refuses) { m_RefusesInput = refuses; }

    // The camera sees a frame (BGRA bytes, rows top first).
    void DeliverFrame(int32_t width, int32_t height, const std::vector<uint8_t>& bgra);

private:
    std::set<std::string> m_Presets;
    bool m_HasActiveFormat;
    AVCaptureDeviceFormat m_Format;
    bool m_AnswersDurations = true;
    bool m_Locked = false;
    bool m_LockRefused = false;
    bool m_RefusesInput = false;
    CMTime m_MinDuration;
    CMTime m_MaxDuration;
    int64_t m_FrameNumber = 0;
};

class AVCaptureDeviceInput
{
public:
    // Null with `error` filled when the device gives no input.
    static std::unique_ptr<AVCaptureDeviceInput> Make(AVCaptureDevice* device, NSError* error);
    AVCaptureDevice* device() const { return m_Device; }

private:
    explicit AVCaptureDeviceInput(AVCaptureDevice* device) : m_Device(device) {}
    AVCaptureDevice* m_Device;
};

class AVCaptureVideoDataOutput;
class AVCaptureVideoDataOutputSampleBufferDelegate
{
public:
    virtual ~AVCaptureVideoDataOutputSampleBufferDelegate() = default;
    virtual void captureOutput(AVCaptureVideoDataOutput& output, CMSampleBuffer* sampleBuffer) = 0;
};

class AVCaptureVideoDataOutput
{
public:
    // Null while a test makes outputs fail.
    static std::unique_ptr<AVCaptureVideoDataOutput> Make();
    ~AVCaptureVideoDataOutput();
    bool alwaysDiscardsLateVideoFrames() const { return m_DiscardsLate; }
    void setAlwaysDiscardsLateVideoFrames(bool discards) { m_DiscardsLate = discards; }
    CMTime minFrameDuration() const { return m_MinFrameDuration; }
    void setMinFrameDuration(const CMTime& duration) { m_MinFrameDuration = duration; }
    // Frames go to the delegate on the main queue.
    void setSampleBufferDelegate(AVCaptureVideoDataOutputSampleBufferDelegate* delegate)
    {
        m_Delegate = delegate;
    }
    AVCaptureVideoDataOutputSampleBufferDelegate* delegate() const { return m_Delegate; }
    uint32_t pixelFormat() const { return m_PixelFormat; }
    void setPixelFormat(uint32_t format) { m_PixelFormat = format; }

private:
    AVCaptureVideoDataOutput() = default;
    friend class AVCaptureDevice;
    bool m_DiscardsLate = false;
    CMTime m_MinFrameDuration;
    AVCaptureVideoDataOutputSampleBufferDelegate* m_Delegate = nullptr;
    uint32_t m_PixelFormat = 0;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};
void ScriptCaptureOutputFailure(bool fail);

class AVCaptureSession
{
public:
    AVCaptureSession();
    ~AVCaptureSession();
    AVCaptureSession(const AVCaptureSession&) = delete;
    AVCaptureSession& operator=(const AVCaptureSession&) = delete;

    // A preset every input's device supports (the high preset always).
    bool canSetSessionPreset(const std::string& preset) const;
    const std::string& sessionPreset() const { return m_Preset; }
    void setSessionPreset(const std::string& preset);
    void addInput(AVCaptureDeviceInput* input);
    void addOutput(AVCaptureVideoDataOutput* output);
    void removeInput(AVCaptureDeviceInput* input);
    void removeOutput(AVCaptureVideoDataOutput* output);
    const std::vector<AVCaptureDeviceInput*>& inputs() const { return m_Inputs; }
    const std::vector<AVCaptureVideoDataOutput*>& outputs() const { return m_Outputs; }
    void startRunning() { m_Running = true; }
    void stopRunning() { m_Running = false; }
    bool isRunning() const { return m_Running; }

    static const std::vector<AVCaptureSession*>& LiveSessions();

private:
    std::string m_Preset = "AVCaptureSessionPresetHigh";
    std::vector<AVCaptureDeviceInput*> m_Inputs;
    std::vector<AVCaptureVideoDataOutput*> m_Outputs;
    bool m_Running = false;
};

// Capture permission per media kind (1 video, 2 audio): 0 not determined,
// 1 authorized (the default), 2 denied.
int GetCaptureAuthorization(int kind);
void SetCaptureAuthorization(int kind, int status);
} // namespace ios
