// A second process for tests of what crosses between programs (named
// mutexes, message windows, registered messages): the test program starts
// itself, running just one test that plays the peer's part. A peer test
// reads its instructions with PeerArgument and does nothing in a normal run.
#pragma once

#include <string>

#include "platform/process.h"

namespace plat::test {

// Starts this test program running only `test` ("Suite.Name") with
// `argument` for it; -1 when it could not be started.
TProcessID StartPeer(const std::string& test, const std::string& argument);
// Points the user's runtime folder at a fresh folder of this test program,
// once, so that its mutexes, windows and message table meet only its own
// peers (which inherit it). Nothing in a peer.
void UsePrivateRuntimeFolder();
// The argument given to StartPeer in the peer process; empty in a normal run.
std::string PeerArgument();

}  // namespace plat::test
