#pragma once

#include "foundation/RetrySpread.h"

#include <optional>

class AudioPlayerFactory;
class Clock;
class ConnectivityMonitor;
class DeviceInfoSource;
class DiskSpace;
class NetworkInfo;
class PackageInfo;
class PackageTool;
class PreferenceStore;
class SecureStore;
class SystemTimeStatus;
class UpdateInstaller;
// The video views' players: the interface belongs to the media layer (media/video/VideoPlayerFactory.h).
class VideoPlayerFactory;
class WakeLock;
class WebViewEngine;
class WindowControl;

// The services the host registers for the application, in the order it registers them. The host owns
// them and keeps them alive for the whole process; the application only borrows.
struct PlatformServices {
    AudioPlayerFactory* audio = nullptr;
    ConnectivityMonitor* connectivity = nullptr;
    DeviceInfoSource* deviceInfo = nullptr;
    SecureStore* secureStore = nullptr;
    NetworkInfo* networkInfo = nullptr;
    PackageInfo* packageInfo = nullptr;
    PreferenceStore* preferences = nullptr;
    // Optional: without it the application plays video through its own QtMultimedia players.
    VideoPlayerFactory* video = nullptr;
    WakeLock* wakeLock = nullptr;
    WebViewEngine* webView = nullptr;
    // Not in the list above on every host: a host without a free-space query leaves it null.
    DiskSpace* diskSpace = nullptr;
    WindowControl* window = nullptr;
    Clock* clock = nullptr;
    // Optional: whether the system's clock is synchronised; a host without it counts as not.
    SystemTimeStatus* timeStatus = nullptr;
    // How the waits of repeated requests are spread. Hosts leave it unset and the application draws
    // from a generator seeded from the system; tests give an exact or a scripted one.
    std::optional<RetrySpread> retrySpread;
    // Optional: a host that installs its own updates gives both (the package tool and the privileged
    // install helper); without them the player says it cannot install.
    PackageTool* packageTool = nullptr;
    UpdateInstaller* updateInstaller = nullptr;

    [[nodiscard]] bool isComplete() const
    {
        return audio && connectivity && deviceInfo && secureStore && networkInfo && packageInfo &&
               preferences && wakeLock && webView && window && clock;
    }
};
