#pragma once

#include "ManagementSimulator.h"
#include "SampleContent.h"
#include "ScreenViewHarness.h"
#include "TestProfile.h"
#include "cache/MediaCache.h"
#include "media/image/SignageNetworkImage.h"
#include "player/PlayerScreen.h"
#include "server/ApiService.h"
#include "shell/AppContext.h"
#include "shell/ScreenFactory.h"
#include "state/PreferenceKeys.h"
#include "ui/PageStack.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <nlohmann/json.hpp>
#include <optional>

// The player of a paired display, built by the real screen factory and shown in the real root window,
// against the simulator. Time runs on the manual clock; pictures and answers arrive on the event loop.
struct PlayerView {
    TestProfile profile;
    ScreenViewHarness ui;
    ManagementSimulator simulator;
    PlayerScreen* player = nullptr;

    // `window`: the window control the player gets instead of the fake (the host's, to see the turn).
    explicit PlayerView(const std::optional<nlohmann::ordered_json>& configuration,
                        const QString& mediaDirectory = QString(), WindowControl* window = nullptr)
        : ui(window)
    {
        if (!simulator.start())
            qFatal("simulator did not start");
        SampleContent::install(simulator, mediaDirectory);
        if (configuration)
            simulator.setConfiguration(*configuration, 1);
        else
            simulator.clearConfiguration();
        ui.platform.preferences.setValue(PreferenceKeys::serverBaseUrl, simulator.baseUrlText());
        ui.platform.secureStore.put(PreferenceKeys::deviceToken, simulator.issuedToken());
        ui.context->api().loadServerBaseUrl();
        ui.context->mediaCache().ensureReady();
        player = ui.screens->createPlayerScreen();
        ui.pages->push(player);
    }

    bool settle()
    {
        return QTest::qWaitFor([this] { return ui.context->api().requestsInFlight() == 0; }, 5000);
    }
    // Moves the manual clock in one-second steps, answering requests in between.
    bool advance(qint64 ms)
    {
        for (; ms > 0; ms -= 1000) {
            ui.platform.clock.advanceBy(std::min<qint64>(ms, 1000));
            if (!settle())
                return false;
        }
        return true;
    }
    [[nodiscard]] bool visible(const char* name) const
    {
        auto* item = qobject_cast<QQuickItem*>(ui.findItem(QString::fromLatin1(name)));
        return item && item->isVisible();
    }
    [[nodiscard]] QQuickItem* item(const char* name) const
    {
        return qobject_cast<QQuickItem*>(ui.findItem(QString::fromLatin1(name)));
    }
    // A named item's property as the view shows it now; invalid when there is no such item.
    [[nodiscard]] QVariant property(const char* name, const char* property) const
    {
        const QObject* found = ui.findItem(QString::fromLatin1(name));
        return found ? found->property(property) : QVariant();
    }
    // Key presses reach the content view: it or one of its items (its settings button) has the focus.
    [[nodiscard]] bool keysReachContent() const
    {
        const QQuickItem* content = item("playerContent");
        for (const QQuickItem* focus = ui.window()->activeFocusItem(); focus; focus = focus->parentItem()) {
            if (focus == content)
                return true;
        }
        return false;
    }
    // The full-screen picture has arrived and finished fading in.
    [[nodiscard]] bool pictureShown() const
    {
        const auto* picture = qobject_cast<const SignageNetworkImage*>(item("singleMediaPicture"));
        return picture && picture->isVisible() && picture->status() == SignageNetworkImage::Status::Ready &&
               !picture->isFading();
    }
};
