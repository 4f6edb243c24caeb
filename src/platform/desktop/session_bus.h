#pragma once

namespace platform {

// A session bus daemon that is stopped still takes connections, and never
// answers them: the first connection to it, which Qt makes once for the
// whole run, would then wait for good. Called before anything connects to
// the session bus, Qt included; when the bus does not answer within the
// single instance's 5 s, or where it would be reached in a way that cannot
// be checked, the program runs as where there is no bus, and logs why. A bus
// that answers, or that is not there, is left to Qt. The time the question
// took counts against the hand-over's 5 s.
void LeaveASilentSessionBusAside();

} // namespace platform
