#pragma once

class ApiService;

// How the player hands the process-wide update service its server link while it is open: attach when
// it starts (the update checks begin), detach when it closes (they stop).
class UpdateAttachment {
public:
    virtual ~UpdateAttachment() = default;

    virtual void attach(ApiService& api) = 0;
    virtual void detach() = 0;
};
