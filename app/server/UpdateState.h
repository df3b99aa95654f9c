#pragma once

#include "server/UpdateInfo.h"
#include "server/UpdateStatus.h"

#include <QString>
#include <optional>

// What the settings panel and the update dialog show of the player's own update.
struct UpdateState {
    UpdateStatus::Value status = UpdateStatus::Idle;
    int progress = 0; // percent; 0 in every state this host produces
    std::optional<UpdateInfo> release;
    std::optional<QString> message;

    // The next state: the new status, progress back to 0, and the given release and message, the
    // previous ones where none is given.
    [[nodiscard]] UpdateState next(UpdateStatus::Value nextStatus, std::optional<UpdateInfo> nextRelease = {},
                                   std::optional<QString> nextMessage = {}) const
    {
        UpdateState state;
        state.status = nextStatus;
        state.release = nextRelease ? std::move(nextRelease) : release;
        state.message = nextMessage ? std::move(nextMessage) : message;
        return state;
    }
};
