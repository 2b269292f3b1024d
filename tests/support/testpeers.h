// The network peers that tests/tools/netpeers/netpeers.py runs around a test program: their
// ports and record folder come through the environment, their records as files there.
#pragma once

#include <string>

// An environment variable's value, "" when it is not set.
std::string Env(const char* name);
// "127.0.0.1:<port>" of the peer `mode` (OXLAN_NET_<mode>); fails the test without the peers.
std::string Peer(const char* mode);
// The path of a record file of the peers.
std::string PeerRecord(const std::string& name);
// A record file; waits up to 3 s for it, since a peer writes it as the connection ends.
// "<missing name>" when it does not come.
std::string ReadRecord(const std::string& name);
// The number of records `prefix`-1`suffix`, -2, ... there are, so that the next one can be named.
int CountRecords(const std::string& prefix, const char* suffix);
