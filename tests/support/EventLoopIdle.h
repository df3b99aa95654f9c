#pragma once

// Delivers what the event loop has to do right now (posted events, deferred deletes, zero-time timers,
// sockets with data waiting) until a whole pass finds nothing more, without waiting for anything due
// later. For "nothing happened" after a manual-clock step: whatever the step set off has run, however
// slow the machine. Work in other threads or processes is not waited for; wait on a state for that.
void processEventsUntilIdle();
