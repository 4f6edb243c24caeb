#pragma once

namespace platform {

// A session bus daemon that is stopped still takes connections, and never
// answers them: the first connection to it, which Qt makes once for the
// whole run, would then wait for good. Called before anything connects to
// the session bus, Qt included; when the bus does not answer within the
// single instance's 5 s, or where it would be reached in a way that cannot
// be checked, the program runs as where there is no bus, and logs why. A bus
// that answers is connected to at once, and Qt's first calls are made, under
// a watch that holds the same bound until SessionBusStartIsOver(): a daemon
// that stalls later in the connection or the calls is cut off when the bound
// has passed, and the program runs on without it. A bus that is not there is
// left to Qt. The time all this took counts against the hand-over's 5 s.
void LeaveASilentSessionBusAside();

// The start's waits on the session bus that have no bound of their own are
// over (the hand-over's calls, which come next, each have what is left of
// the 5 s): the bus is no longer cut off past the bound. Logs when it was.
void SessionBusStartIsOver();

} // namespace platform
