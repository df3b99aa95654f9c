#pragma once

#include "FakePlatform.h"
#include "TestProfile.h"
#include "items/ItemViewFactory.h"
#include "shell/AppContext.h"
#include "shell/ScreenFactory.h"
#include "ui/AppSnackBar.h"
#include "ui/PageStack.h"

#include <functional>
#include <memory>

// The player's own item view factory as the screen factory builds it, on fake platform services in a
// throw-away profile. `prepare` runs on the context before the factory is made (e.g. web settings).
struct PlayerItemViews {
    explicit PlayerItemViews(const std::function<void(AppContext&)>& prepare = {})
        : context(platform.services())
        , snackBar(pages, platform.clock)
        , screens(context, pages, snackBar)
    {
        if (prepare)
            prepare(context);
        factory = screens.createItemViewFactory();
    }

    TestProfile profile;
    FakePlatform platform;
    AppContext context;
    PageStack pages;
    AppSnackBar snackBar;
    ScreenFactory screens;
    std::unique_ptr<ItemViewFactory> factory;
};
