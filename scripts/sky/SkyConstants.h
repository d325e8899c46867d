#pragma once

// The texts of the sky-view scripts: method names of repeating invocations,
// message names, log lines, tags and addresses. Each text lives here once,
// under the one name every script uses for it.

#include <string_view>

namespace app_scripts
{
// Repeating invocations (invoked and cancelled by these names).
inline constexpr std::u16string_view kAutoTurnMethod = u"AutoTurnStep";
inline constexpr std::u16string_view kCompassTickMethod = u"CompassTick";

// Log lines.
inline constexpr std::u16string_view kOrientationStartLog = u"Orientation control started on ";
inline constexpr std::u16string_view kDeviceLogGen3 = u"Device generation 3: 30 frames per second";
inline constexpr std::u16string_view kDeviceLogGen8 = u"Device generation 8: 30 frames per second";
inline constexpr std::u16string_view kDeviceLogGen10 = u"Device generation 10: 30 frames per second";
inline constexpr std::u16string_view kNameLogPrefix = u"Scene object: ";
inline constexpr std::u16string_view kFadeDebugMessage = u"Fade effect colour set";
inline constexpr std::u16string_view kScreenshotStartMessage = u"Saving the snapshot";
inline constexpr std::u16string_view kScreenshotFileName = u"/snapshot.png";
// Before the reason of a capture that failed.
inline constexpr std::u16string_view kScreenshotErrorPrefix = u"The snapshot could not be saved: ";
inline constexpr std::u16string_view kLogPendingSlot = u" pending slot taken";
inline constexpr std::u16string_view kLogVector2Prefix = u"Vector: ";
inline constexpr std::u16string_view kLogNoEntry = u"No entry under the marker";

// The web information service: its request (a path under the service root),
// its reply's keys, the label, the cache entry and the log lines.
inline constexpr std::u16string_view kWebInfoRequestMethod = u"RequestUpdate";
inline constexpr std::u16string_view kWebInfoStartLog = u"Web information request started";
inline constexpr std::u16string_view kWebInfoErrorLog = u"Web information request failed";
inline constexpr std::u16string_view kWebInfoAddressStart = u"/sky/info?lat=";
inline constexpr std::u16string_view kWebInfoAddressMiddle = u"&lon=";
inline constexpr std::u16string_view kWebInfoAddressEnd = u"&format=json";
inline constexpr std::u16string_view kWebInfoLabelPrefix = u"Now: ";
inline constexpr std::u16string_view kWebInfoPrefKey = u"WebInfoCache";
inline constexpr std::u16string_view kInfoKeyMain = u"times";
inline constexpr std::u16string_view kInfoKeyFirstTime = u"rise";
inline constexpr std::u16string_view kInfoKeySecondTime = u"set";
inline constexpr std::u16string_view kInfoKeyList = u"items";

// The web-fed extras: the remote image panel's address (a path under the
// service root), the blend texture's address, the material slots they fill,
// their log lines, the XML check's failure line, the web probe and the gauge
// data view. The probe's address is a path under the service root;
// kGaugeErrorLogPrefix is shared by the probe and the gauge.
inline constexpr std::u16string_view kDefaultImageAddress = u"/sky/tonight.jpg";
inline constexpr std::u16string_view kDefaultImageUrl = u"https://images.orvex3d.com/sky/tonight.jpg";
inline constexpr std::u16string_view kImageTextureProperty = u"_BlendTex";
inline constexpr std::u16string_view kProgressShaderProperty = u"_Progress";
inline constexpr std::u16string_view kNoInternetLog = u"No internet connection: the image is not loaded";
inline constexpr std::u16string_view kXmlCheckErrorLog = u"The XML check request failed";
// The remote image panel's status lines, the percentage's suffix (after the
// value in kNumberFormat) and its object's log line.
inline constexpr std::u16string_view kImageLoadingText = u"Loading the image";
inline constexpr std::u16string_view kImageWaitingText = u"Waiting for the image";
inline constexpr std::u16string_view kPercentSuffix = u"%";
inline constexpr std::u16string_view kLogPanelObject = u"Image panel on ";
inline constexpr std::u16string_view kProbeLogPrefix = u"Web probe started on ";
inline constexpr std::u16string_view kProbeAddress = u"/sky/probe";
inline constexpr std::u16string_view kGaugeErrorLogPrefix = u"Gauge data request failed: ";
// The gauge data view: its table (a path under the service root), its log
// line before an entry's value and mode, its two mode texts and the suffix of
// its value text.
inline constexpr std::u16string_view kGaugeDataUrl = u"/sky/gauge.txt";
inline constexpr std::u16string_view kGaugeLogPrefix = u"Gauge entry: ";
inline constexpr std::u16string_view kGaugeModeTextA = u"Rising";
inline constexpr std::u16string_view kGaugeModeTextB = u"Setting";
inline constexpr std::u16string_view kGaugeValueSuffix = u"%";
// The IP location and weather lookup: the peer the network layer connects to
// for the device's external address, the three requests (paths under the
// service root), the reply keys and the log lines.
inline constexpr std::u16string_view kNetworkGuid = u"4611686018427387904";
inline constexpr std::u16string_view kIpLocationUrlPrefix = u"/geo/ip/";
inline constexpr std::u16string_view kWeatherUrl = u"/sky/weather.json";
inline constexpr std::u16string_view kImageUrlPrefix = u"/sky/images/";
inline constexpr std::u16string_view kImageUrlSuffix = u".png";
inline constexpr std::u16string_view kIpLocationKeyFirst = u"city";
inline constexpr std::u16string_view kIpLocationKeySecond = u"country";
inline constexpr std::u16string_view kWeatherKeyGroup = u"sys";
inline constexpr std::u16string_view kWeatherKeyGroupText2 = u"sunrise";
inline constexpr std::u16string_view kWeatherKeyGroupText3 = u"sunset";
inline constexpr std::u16string_view kWeatherKeyMain = u"main";
inline constexpr std::u16string_view kWeatherKeyTemperature = u"temp";
inline constexpr std::u16string_view kWeatherKeyConditions = u"weather";
inline constexpr std::u16string_view kWeatherKeyConditionCode = u"id";
inline constexpr std::u16string_view kWeatherKeyConditionText = u"description";
inline constexpr std::u16string_view kLogRequestError = u"Request failed: ";
inline constexpr std::u16string_view kLogWeatherGroupText2 = u"Sunrise: ";
inline constexpr std::u16string_view kLogWeatherGroupText3 = u"Sunset: ";

// The small scene components and the set-up tools: the spawn probe's and the
// text fixer's log lines, the prefix of the names given to text objects, the
// editor tools' closing line, and the reset key with its log line.
inline constexpr std::u16string_view kSpawnTimingMessage = u"Spawn took ";
inline constexpr std::u16string_view kTextFixLogPrefix = u"Text layout fixed on ";
inline constexpr std::u16string_view kTextObjectNamePrefix = u"Text_";
inline constexpr std::u16string_view kEditorHelperDoneMessage = u"Editor helper finished";
inline constexpr std::u16string_view kPrefsResetKeyName = u"r";
inline constexpr std::u16string_view kPrefsClearedMessage = u"Preferences cleared";
// The touch button pair's line when the last finger leaves the screen.
inline constexpr std::u16string_view kLogButtonsReleased = u"Both buttons released";

// Global shader colours: one the star field also sets, and the show and fade
// tints the path view sets again.
inline constexpr std::u16string_view kGlobalColourA = u"_GlobalColourA";
inline constexpr std::u16string_view kStarContainerName = u"Star field";
inline constexpr std::u16string_view kTwinkleMethod = u"TwinkleStars";
inline constexpr std::u16string_view kShowTintProperty = u"_ShowTint";
inline constexpr std::u16string_view kFadeTintProperty = u"_FadeTint";

// Hexadecimal digits of colour texts: character n stands for the value n.
inline constexpr std::u16string_view kHexDigitChars = u"0123456789ABCDEF";

// Messages sent by name to scene objects, and what they carry. The snapshot
// caption's is taken by the idle handler on the card's object; the message
// sequence's by the settings' image panel (its log line and its two idle
// handlers).
inline constexpr std::u16string_view kCaptionMessage = u"Ignore";
inline constexpr std::u16string_view kSequenceMessageA = u"LogPanelObject";
inline constexpr std::u16string_view kSequenceMessageB = u"Idle";
inline constexpr std::u16string_view kSequenceMessageC = u"IdleAgain";
inline constexpr std::u16string_view kTouchWebPageUrl = u"https://www.orvex3d.com/touch";

// The first character separates the fields of every stored record and the
// lines of downloaded lists; number texts of the culture never hold it.
inline constexpr std::u16string_view kFieldSeparator = u"|";

// The tag the touch probe compares its hits with.
inline constexpr std::u16string_view kProbeTag = u"Probe";

// The page row: the class name the pages' panels are found by, the address
// the introduction's link opens, the tags the page kinds write into the
// carousel and the key that replays a title's colour sweep.
inline constexpr std::u16string_view kPagePanelClassName = u"PagePanel";
inline constexpr std::u16string_view kIntroLinkUrl = u"https://www.orvex3d.com/sky/about";
inline constexpr std::u16string_view kPageTag0 = u"SkyPage";
inline constexpr std::u16string_view kPageTag1 = u"PlacePage";
inline constexpr std::u16string_view kPageTag2 = u"PathPage";
inline constexpr std::u16string_view kPageTag3 = u"DayPage";
inline constexpr std::u16string_view kSweepKey = u"space";

// The user's place: the values of one place record (a history entry, the
// saved location, a star line) are joined by kValueSeparator, a character
// neither number texts nor kFieldSeparator use; kPartSeparator joins the
// parts of a logged position and of clock and countdown texts.
inline constexpr std::u16string_view kValueSeparator = u"~";
inline constexpr std::u16string_view kPartSeparator = u" ";
inline constexpr std::u16string_view kPlaceHistoryPrefKey = u"PlaceHistory";
inline constexpr std::u16string_view kSavedLocationPrefKey = u"SavedLocation";

// The location services' request texts (paths under the service root, see
// SkyServices.h) and reply vocabulary.
inline constexpr std::u16string_view kLookupKeyInitial = u"none";
inline constexpr std::u16string_view kLookupKeyUrl = u"/geo/key";
inline constexpr std::u16string_view kNetworkLocateUrlPrefix = u"/geo/locate?key=";
inline constexpr std::u16string_view kNetworkLocateUrlSuffix = u"&format=json";
inline constexpr std::u16string_view kPlaceKey = u"placeName";
inline constexpr std::u16string_view kJsonKeyPlaceDetail = u"region";
inline constexpr std::u16string_view kJsonKeyLatitude = u"latitude";
inline constexpr std::u16string_view kJsonKeyLongitude = u"longitude";
inline constexpr std::u16string_view kPlaceLookupUrlPrefix = u"/geo/place/";
inline constexpr std::u16string_view kPlaceLookupUrlMiddle = u"/";
inline constexpr std::u16string_view kPlaceLookupUrlSuffix = u"/names.xml";
inline constexpr std::u16string_view kViewedPlaceUrlSuffix = u"/names.xml?zoom=6";
inline constexpr std::u16string_view kFallbackUrlPrefix = u"/geo/nearby?lat=";
inline constexpr std::u16string_view kFallbackUrlMiddle = u"&lng=";
inline constexpr std::u16string_view kFallbackUrlSuffix = u"&style=full";
inline constexpr std::u16string_view kStarListUrl = u"/sky/stars.txt";
inline constexpr std::u16string_view kPointReportUrlPrefix = u"/sky/point?x=";
inline constexpr std::u16string_view kPointReportUrlPart2 = u"&y=";
inline constexpr std::u16string_view kPointReportUrlPart3 = u"&z=";
inline constexpr std::u16string_view kProbeUrl = u"/geo/probe";
inline constexpr std::u16string_view kXmlFirstChar = u"<";
inline constexpr std::u16string_view kXmlStatusTag = u"status";
inline constexpr std::u16string_view kPlaceTag = u"locality";
inline constexpr std::u16string_view kDetailTag = u"adminName1";
inline constexpr std::u16string_view kXmlTagAddress1 = u"street";
inline constexpr std::u16string_view kXmlTagAddress2 = u"suburb";
inline constexpr std::u16string_view kXmlTagAddress3 = u"district";
inline constexpr std::u16string_view kXmlTagAddress4 = u"county";
inline constexpr std::u16string_view kXmlTagAddress5 = u"state";
inline constexpr std::u16string_view kXmlTagAddress6 = u"country";
inline constexpr std::u16string_view kStarLineSeparator = u"\n";
inline constexpr std::u16string_view kStrippedText = u"\r";

// Where the current location came from, for the settings screen.
inline constexpr std::u16string_view kLocationSourceLocating = u"Locating...";
inline constexpr std::u16string_view kLocationSourceDevice = u"Device location";
inline constexpr std::u16string_view kLocationSourceHistory = u"Recent place";
inline constexpr std::u16string_view kLocationSourceNetwork = u"Network location";
inline constexpr std::u16string_view kLocationSourceSaved = u"Saved place";

// The location service's log lines.
inline constexpr std::u16string_view kLogLocationEnabled = u"Location services are enabled";
inline constexpr std::u16string_view kLogLocationDisabled = u"Location services are disabled";
inline constexpr std::u16string_view kLogNetworkLocate = u"Locating through the network";
inline constexpr std::u16string_view kLogNetworkLocateNoData = u"The network location reply holds no place";
inline constexpr std::u16string_view kLogPlaceReset = u"Place names reset";
inline constexpr std::u16string_view kLogPlaceLookup = u"Looking up the place at ";
inline constexpr std::u16string_view kLogPlaceLookupFallback =
    u"Looking up the place with the second service at ";
inline constexpr std::u16string_view kLogNoInternet = u"No internet connection";
inline constexpr std::u16string_view kLogXmlPlaceName = u"Place name: ";
inline constexpr std::u16string_view kLogXmlAddress1 = u"Address part 1: ";
inline constexpr std::u16string_view kLogXmlAddress2 = u"Address part 2: ";
inline constexpr std::u16string_view kLogXmlAddress3 = u"Address part 3: ";
inline constexpr std::u16string_view kLogXmlAddress4 = u"Address part 4: ";
inline constexpr std::u16string_view kLogXmlAddress5 = u"Address part 5: ";
inline constexpr std::u16string_view kLogXmlAddress6 = u"Address part 6: ";
inline constexpr std::u16string_view kLogPlaceResultPrefix = u"Place: ";
inline constexpr std::u16string_view kLogPlaceResultMiddle = u" / ";
inline constexpr std::u16string_view kLogProbeFailed = u"Location probe failed: ";
// The path line view: its two downloads (paths under the service root), the
// separators of their fields, the names of what it makes and its log lines.
// A path record's fields are joined by kPathFieldSeparator, a label record's
// time and text by kLabelFieldSeparator; a label text's two lines are joined
// by kPathFieldSeparator too.
inline constexpr std::u16string_view kPathDataUrl = u"/sky/path.txt";
inline constexpr std::u16string_view kLabelDataUrl = u"/sky/labels.txt";
inline constexpr std::u16string_view kDownloadErrorLogPrefix = u"Download failed: ";
inline constexpr std::u16string_view kLabelStrippedText = u"\n";
inline constexpr std::u16string_view kPathFieldSeparator = u";";
inline constexpr std::u16string_view kLabelFieldSeparator = u"=";
inline constexpr std::u16string_view kDebugMarkerRootName = u"PathDebugMarkers";
inline constexpr std::u16string_view kLineAName = u"PathLine";
inline constexpr std::u16string_view kLineBName = u"NearLine";
inline constexpr std::u16string_view kRefreshLogText = u"Path data refresh";
inline constexpr std::u16string_view kMethodCheckRefresh = u"CheckRefresh";
inline constexpr std::u16string_view kMethodRebuildLines = u"RebuildLines";
inline constexpr std::u16string_view kMethodTrackNearest = u"TrackNearestPoint";
inline constexpr std::u16string_view kMethodUpdateLabel = u"UpdateLabel";
inline constexpr std::u16string_view kShowAnimatorState = u"PathShow";
// The label of a time the path has no name for; a label text is cut before
// the first kLabelCutA character, then before the first kLabelCutB one.
inline constexpr std::u16string_view kNoLabelText = u"-";
inline constexpr std::u16string_view kLabelCutA = u"(";
inline constexpr std::u16string_view kLabelCutB = u"[";

// The entry list: its requests (paths under the service root), the method
// names of its repeating invocations, its labels, names and log lines.
inline constexpr std::u16string_view kCheckRefreshMethod = u"CheckRefresh";
inline constexpr std::u16string_view kCountdownMethod = u"UpdateCountdown";
inline constexpr std::u16string_view kFixedSourceAddress = u"/sky/events/fixed?id=";
inline constexpr std::u16string_view kEntriesAddressStart = u"/sky/events?lat=";
inline constexpr std::u16string_view kEntriesAddressMiddle = u"&lon=";
inline constexpr std::u16string_view kEntriesAddressEnd = u"&days=";
inline constexpr std::u16string_view kDirectionLabel0 = u"N";
inline constexpr std::u16string_view kDirectionLabel1 = u"NE";
inline constexpr std::u16string_view kDirectionLabel2 = u"E";
inline constexpr std::u16string_view kDirectionLabel3 = u"SE";
inline constexpr std::u16string_view kDirectionLabel4 = u"S";
inline constexpr std::u16string_view kDirectionLabel5 = u"SW";
inline constexpr std::u16string_view kDirectionLabel6 = u"W";
inline constexpr std::u16string_view kDirectionLabel7 = u"NW";
inline constexpr std::u16string_view kListRootName = u"EntryList";
inline constexpr std::u16string_view kRowNamePrefix = u"EntryRow";
inline constexpr std::u16string_view kNoEntriesMessage = u"No coming events to list";
inline constexpr std::u16string_view kSaveRemindersLog = u"Saving the reminders";
inline constexpr std::u16string_view kReminderNotificationText =
    u"An event you asked to be reminded of is about to start";
// The meridiem designator (formatted with kMeridiemFormat) of the times that
// the automatic reminders of modes 1 and 0 tell apart.
inline constexpr std::u16string_view kAutoReminderDesignator = u"PM";
inline constexpr std::u16string_view kNumberFormat = u"0.0";
inline constexpr std::u16string_view kStartedLabel = u"Started";
inline constexpr std::u16string_view kEndedLabel = u"Ended";
inline constexpr std::u16string_view kGlowLineName = u"EntryGlowLine";

// The touch targets: the log lines after an object's name and the store's
// review prompt (the page a tap opens is kTouchWebPageUrl).
inline constexpr std::u16string_view kTouchPressLogSuffix = u" pressed";
inline constexpr std::u16string_view kTouchReleaseLogSuffix = u" released";
inline constexpr std::u16string_view kReviewPromptTitle = u"Enjoying the sky?";
inline constexpr std::u16string_view kReviewPromptMessage =
    u"Would you take a moment to rate the application?";
inline constexpr std::u16string_view kStoreAppId = u"1000000001";

// The tip rotator's repeating invocation and the banner's log line when a
// message is asked for again while it is shown.
inline constexpr std::u16string_view kMethodNextTip = u"NextTip";
inline constexpr std::u16string_view kBannerSameTextLog = u"The banner already shows this message";

// The scene controller's hints, reminder banner and snapshot card: the
// method names of their repeating invocations, the banner's texts, its log
// line, the card's texture property and the caption around the day word.
inline constexpr std::u16string_view kReminderCheckMethodA = u"CheckReminder1";
inline constexpr std::u16string_view kReminderCheckMethodB = u"CheckReminder2";
inline constexpr std::u16string_view kNextHintMethod = u"NextHint";
inline constexpr std::u16string_view kReminderText1 = u"Next event";
inline constexpr std::u16string_view kReminderText2 = u"Looking for events";
inline constexpr std::u16string_view kReminderText3 = u"Looking for highlights";
inline constexpr std::u16string_view kNoReminderTitle = u"No highlight coming";
inline constexpr std::u16string_view kNoReminderCountdown = u"Check again later";
inline constexpr std::u16string_view kReminderLabel = u"Starts in";
inline constexpr std::u16string_view kReminderTitleNext = u"Next event";
inline constexpr std::u16string_view kReminderTitleFlagged = u"Next highlight";
inline constexpr std::u16string_view kReminderTitleNow = u"Happening now";
inline constexpr std::u16string_view kReminderCountdownNow = u"Look up!";
inline constexpr std::u16string_view kLogReminderEnded = u"Reminder entry ended";
inline constexpr std::u16string_view kSnapshotTextureProperty = u"_MainTex";
inline constexpr std::u16string_view kSnapshotCaptionPrefix = u"Watching the sky ";
inline constexpr std::u16string_view kSnapshotCaptionSuffix = u" #sky";

// The loading screen: its title, the names and status labels of its steps,
// the error panel's messages, its log lines and the number format of the
// coordinates (its progress effect's property is kProgressShaderProperty).
inline constexpr std::u16string_view kLoadingTitleText = u"Preparing the sky";
inline constexpr std::u16string_view kStepNameConnection = u"Connecting";
inline constexpr std::u16string_view kStepNameLocation = u"Finding your place";
inline constexpr std::u16string_view kStepNamePathData = u"Loading the sky paths";
inline constexpr std::u16string_view kStepNameWebInfo = u"Loading tonight's information";
inline constexpr std::u16string_view kStepBusyText = u"...";
inline constexpr std::u16string_view kStepDoneText = u"OK";
inline constexpr std::u16string_view kStepFailedText = u"Failed";
inline constexpr std::u16string_view kErrorConnectionText =
    u"The sky service cannot be reached. Check the internet connection and try again.";
inline constexpr std::u16string_view kLogLocationTimeout = u"No location within the time limit";
inline constexpr std::u16string_view kLocationFailedText = u"Not found";
inline constexpr std::u16string_view kErrorLocationText =
    u"Your place could not be found. Allow location services and try again.";
inline constexpr std::u16string_view kPathDataReadyText = u"Ready";
inline constexpr std::u16string_view kErrorPathDataText =
    u"The sky paths could not be loaded. Try again later.";
inline constexpr std::u16string_view kWebInfoDoneText = u"Updated";
inline constexpr std::u16string_view kWebInfoFailedText = u"Not available";
inline constexpr std::u16string_view kLogRestart = u"Restarting the sky";
inline constexpr std::u16string_view kCoordinateFormat = u"0.00";
// The information panel: its reply's address (under the service root), the
// log prefix of a failed download, the years text and the method the years
// refresh is invoked under.
inline constexpr std::u16string_view kInfoPanelUrl = u"/sky/panel.txt";
inline constexpr std::u16string_view kInfoErrorLog = u"Info panel download failed: ";
inline constexpr std::u16string_view kYearsFormat = u"0.0000";
inline constexpr std::u16string_view kYearsSuffix = u" years";
inline constexpr std::u16string_view kInfoYearsMethod = u"UpdateYears";
// The place panel's two animator states (the place found, the panel's
// second move) and the title shown while no place is known.
inline constexpr std::u16string_view kLocationAnimStateA = u"PlaceFound";
inline constexpr std::u16string_view kLocationAnimStateB = u"PlaceSettle";
inline constexpr std::u16string_view kNoLocationTitle = u"Somewhere on Earth";
// The audio player's pooled sound objects: this prefix and the index.
inline constexpr std::u16string_view kAudioSourceObjectPrefix = u"SoundSource";
} // namespace app_scripts
