#pragma once

// What the application may ask of its window and process.
class WindowControl {
public:
    enum class Orientation { Any, Landscape, Portrait };

    virtual ~WindowControl() = default;

    virtual void requestImmersiveFullScreen() = 0;
    virtual void requestOrientation(Orientation orientation) = 0;
    virtual void closeWindow() = 0;
    virtual void exitProcess(int code) = 0;
};
