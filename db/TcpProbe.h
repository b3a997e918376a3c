#pragma once
// Whether a host accepts TCP connections on a port within a time-out; the
// connection is closed at once. Any failure (name, refusal, time-out) is false.
#include <chrono>
#include <string>

namespace zz {

bool ProbeTcp(const std::string& host, int port, std::chrono::milliseconds timeout);

// The database server's port, and the time its host has to answer a probe
// before anything waits for the client's much longer connect timeout.
inline constexpr int kFirebirdPort = 3050;
inline constexpr std::chrono::milliseconds kDatabaseProbeTimeout{500};
bool ProbeDatabaseHost(const std::string& host);
// Whether the last probe of host by ProbeDatabaseHost, made within maxAge,
// found it unreachable.
bool DatabaseHostFoundDead(const std::string& host, std::chrono::milliseconds maxAge);

// How many probes this process has made (lets tests see that none was made).
unsigned long TcpProbeCount();

}  // namespace zz
