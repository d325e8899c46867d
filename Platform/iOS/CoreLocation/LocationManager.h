#pragma once

namespace ios
{
// The location and heading services. A manager delivers fixes and headings
// to its delegate on the main thread while its updates run; the scenario
// decides whether the user allows location services and whether the device
// has a compass, and feeds fixes, headings and failures.
//
// Main thread only.

struct CLLocation
{
    double timestamp = 0.0; // seconds since 1970
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
    double horizontalAccuracy = 0.0;
    double verticalAccuracy = 0.0;
};

struct CLHeading
{
    double magneticHeading = 0.0;
    double trueHeading = 0.0;
    double x = 0.0, y = 0.0, z = 0.0;
    double timestamp = 0.0; // seconds since 1970
};

constexpr double kCLLocationAccuracyKilometer = 1000.0;
// The failure a manager reports when location services are off.
constexpr int kCLErrorDenied = 1;

class CLLocationManager;

class CLLocationManagerDelegate
{
public:
    virtual ~CLLocationManagerDelegate() = default;
    // `locations` holds `count` fixes, oldest first.
    virtual void didUpdateLocations(CLLocationManager& manager, const CLLocation* locations, int count) = 0;
    virtual void didUpdateHeading(CLLocationManager& manager, const CLHeading& heading) = 0;
    virtual bool shouldDisplayHeadingCalibration(CLLocationManager& manager) = 0;
    virtual void didFailWithError(CLLocationManager& manager, int errorCode) = 0;
};

// What the device and its user allow. This machine has no positioning
// device: location services are off, as on a device whose user switched them
// off, until a scenario switches them on (and feeds the fixes).
struct LocationEnvironment
{
    bool servicesEnabled = false;
    bool headingAvailable = true;
    // Systems before 8.0 have no when-in-use authorization request.
    bool answersRequestWhenInUseAuthorization = true;
};
void SetLocationEnvironment(const LocationEnvironment& environment);
const LocationEnvironment& GetLocationEnvironment();

class CLLocationManager
{
public:
    CLLocationManager();
    ~CLLocationManager();
    CLLocationManager(const CLLocationManager&) = delete;
    CLLocationManager& operator=(const CLLocationManager&) = delete;

    static bool LocationServicesEnabled() { return GetLocationEnvironment().servicesEnabled; }
    static bool HeadingAvailable() { return GetLocationEnvironment().headingAvailable; }
    bool RespondsToRequestWhenInUseAuthorization() const
    {
        return GetLocationEnvironment().answersRequestWhenInUseAuthorization;
    }

    void SetDelegate(CLLocationManagerDelegate* delegate) { m_Delegate = delegate; }
    CLLocationManagerDelegate* Delegate() const { return m_Delegate; }
    void RequestWhenInUseAuthorization() { ++m_AuthorizationRequests; }
    int AuthorizationRequests() const { return m_AuthorizationRequests; }
    void SetDesiredAccuracy(double metres) { m_DesiredAccuracy = metres; }
    double DesiredAccuracy() const { return m_DesiredAccuracy; }
    void SetDistanceFilter(double metres) { m_DistanceFilter = metres; }
    double DistanceFilter() const { return m_DistanceFilter; }

    // With location services off the start fails: the delegate is told
    // kCLErrorDenied on the main run loop's next turn (unless the updates
    // were stopped or started again by then).
    void StartUpdatingLocation();
    void StopUpdatingLocation() { m_UpdatingLocation = false; }
    bool IsUpdatingLocation() const { return m_UpdatingLocation; }
    int LocationStarts() const { return m_LocationStarts; }
    void StartUpdatingHeading() { m_UpdatingHeading = true; }
    void StopUpdatingHeading() { m_UpdatingHeading = false; }
    bool IsUpdatingHeading() const { return m_UpdatingHeading; }

private:
    CLLocationManagerDelegate* m_Delegate = nullptr;
    double m_DesiredAccuracy = 0.0;
    double m_DistanceFilter = 0.0;
    int m_AuthorizationRequests = 0;
    int m_LocationStarts = 0;
    unsigned m_StartSerial = 0;
    bool m_UpdatingLocation = false;
    bool m_UpdatingHeading = false;
};

// Scenario feeds, to every live manager's delegate: a fix to the managers
// whose location updates run, a heading to those whose heading updates run,
// a failure to all.
void DeliverLocation(const CLLocation& location);
void DeliverHeading(const CLHeading& heading);
void DeliverLocationFailure(int errorCode);
// The first live manager, null when none.
CLLocationManager* GetFirstLocationManager();
} // namespace ios
