// In-process TCP peers for the device tests: a listener on 127.0.0.1 with a free port whose
// thread runs a short script per accepted connection, and a listener that never accepts.
#pragma once

#include <winsock2.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

inline void StartWinsock() {
  static bool started = false;
  if (started) return;
  WSADATA wsa;
  started = WSAStartup(0x0202, &wsa) == 0;
}

// A listening socket on 127.0.0.1 with a port chosen by the system.
inline SOCKET Listen(int backlog, int* port) {
  StartWinsock();
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  int len = sizeof a;
  if (s == INVALID_SOCKET || bind(s, (sockaddr*)&a, sizeof a) != 0 || listen(s, backlog) != 0 ||
      getsockname(s, (sockaddr*)&a, &len) != 0) {
    if (s != INVALID_SOCKET) closesocket(s);
    *port = 0;
    return INVALID_SOCKET;
  }
  *port = ntohs(a.sin_port);
  return s;
}

// Waits up to `ms` for `s` to become readable.
inline bool Readable(SOCKET s, int ms) {
  fd_set r;
  FD_ZERO(&r);
  FD_SET(s, &r);
  timeval tv = {ms / 1000, (ms % 1000) * 1000};
  return select(0, &r, nullptr, nullptr, &tv) > 0;
}

// Receives until `count` bytes or `until` has arrived, the peer closes, or `ms` pass.
inline std::string Receive(SOCKET s, size_t count, int ms, const char* until = nullptr) {
  std::string got;
  while (got.size() < count && (!until || got.find(until) == std::string::npos)) {
    if (!Readable(s, ms)) break;
    char buf[4096];
    int n = recv(s, buf, (int)sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, (size_t)n);
  }
  return got;
}

inline void SendText(SOCKET s, const std::string& text) { send(s, text.data(), (int)text.size(), 0); }

// Accepts `scripts.size()` connections one after the other and runs one script on each.
class PEER {
 public:
  typedef std::function<void(SOCKET)> SCRIPT;
  explicit PEER(std::vector<SCRIPT> scripts) {
    listener = Listen(4, &port);
    worker = std::thread([this, scripts] {
      for (const SCRIPT& script : scripts) {
        if (!Readable(listener, 10000)) break;
        SOCKET c = accept(listener, nullptr, nullptr);
        if (c == INVALID_SOCKET) break;
        script(c);
        closesocket(c);
        accepted++;
      }
    });
  }
  ~PEER() {
    if (worker.joinable()) worker.join();
    if (listener != INVALID_SOCKET) closesocket(listener);
  }
  void Join() {
    if (worker.joinable()) worker.join();
  }
  std::string Destination() const { return "127.0.0.1:" + std::to_string(port); }

  int port = 0;
  int accepted = 0;

 private:
  SOCKET listener = INVALID_SOCKET;
  std::thread worker;
};

}  // namespace nettest
