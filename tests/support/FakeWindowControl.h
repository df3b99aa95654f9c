#pragma once

#include "platform/WindowControl.h"

class FakeWindowControl : public WindowControl {
public:
    void requestImmersiveFullScreen() override { ++immersiveRequests; }
    void requestOrientation(Orientation orientation) override { lastOrientation = orientation; }
    void closeWindow() override { ++closeRequests; }
    void exitProcess(int code) override { exitCode = code; }

    int immersiveRequests = 0;
    int closeRequests = 0;
    int exitCode = -1;
    Orientation lastOrientation = Orientation::Any;
};
