#pragma once

#include "FakeAudioPlayer.h"
#include "FakeConnectivityMonitor.h"
#include "FakeDeviceInfoSource.h"
#include "FakeDiskSpace.h"
#include "FakeNetworkInfo.h"
#include "FakePackageInfo.h"
#include "FakePreferenceStore.h"
#include "FakeSecureStore.h"
#include "FakeSystemTimeStatus.h"
#include "FakeWakeLock.h"
#include "FakeWebViewEngine.h"
#include "FakeWindowControl.h"
#include "ManualClock.h"
#include "platform/PlatformServices.h"

// Every platform service as a fake, plus a manual clock, wired into one PlatformServices.
class FakePlatform {
public:
    FakePlatform() = default;
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    [[nodiscard]] PlatformServices services()
    {
        PlatformServices s;
        s.audio = &audio;
        s.connectivity = &connectivity;
        s.deviceInfo = &deviceInfo;
        s.secureStore = &secureStore;
        s.networkInfo = &networkInfo;
        s.packageInfo = &packageInfo;
        s.preferences = &preferences;
        s.wakeLock = &wakeLock;
        s.webView = &webView;
        s.diskSpace = &diskSpace;
        s.window = &window;
        s.clock = &clock;
        s.timeStatus = &timeStatus;
        s.retrySpread = retrySpread;
        return s;
    }

    ManualClock clock;
    // Exact waits unless a test gives a spread: its timings stay the ones it asserts.
    RetrySpread retrySpread;
    FakeAudioPlayerFactory audio;
    FakeConnectivityMonitor connectivity;
    FakeDeviceInfoSource deviceInfo;
    FakeSecureStore secureStore;
    FakeNetworkInfo networkInfo;
    FakePackageInfo packageInfo;
    FakePreferenceStore preferences;
    FakeWakeLock wakeLock;
    FakeWebViewEngine webView;
    FakeDiskSpace diskSpace;
    FakeWindowControl window;
    FakeSystemTimeStatus timeStatus;
};
