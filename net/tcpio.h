// TCPIPIO: the byte-stream device for one TCP client connection over Winsock: resolving a
// destination, connecting with a time-out, bounded reads and writes, numbered error classes.
#pragma once

#include "net/ios.h"
#include "net/tcp.h"

// LastError codes of the device; each has a class and a text (TCPIPIO::ErrorText).
#define TCPERR_NO_RESPONSE 4096
#define TCPERR_NO_SOCKET_OR_SERVICE 4097
#define TCPERR_HOST_NOT_FOUND 4098
#define TCPERR_REMOTE_DISCONNECTED 4099
#define TCPERR_RECV_FAILED 4100
#define TCPERR_IOCTL_FAILED 4101
#define TCPERR_LISTEN_FAILED 4102
#define TCPERR_ACCEPT_FAILED 4103
#define TCPERR_BIND_FAILED 4104

#define TCPIPIO_NO_SOCKET (~(UINT_PTR)0)
#define TCPIPIO_MAX_ADDRESSES 31

// What Resolv found for a destination: the peer's name, the port and the IPv4 addresses.
struct TCPHOSTRECORD {
  char Name[256];
  int Family;
  int AddressLength;
  int Port;
  int Count;
  unsigned long Addresses[TCPIPIO_MAX_ADDRESSES];  // network byte order
};

class TCPIPIO : public BASEIO {
 public:
  TCPIPIO(const char* ourId, const char* callType, const char* parm);

  bool DevRead(char* buffer, int* length, int timeout) override;
  bool DevWrite(const char* bytes, int length) override;
  int DevGetNumAvail() override;
  bool DevIsConnected() override { return Socket != TCPIPIO_NO_SOCKET; }
  ~TCPIPIO() override;
  bool DevIsReady() override { return WinsockReady; }
  bool MakeCall(const char* destination) override;
  // The listening side is not part of this device.
  bool AcceptCall() override;
  bool DropCall() override;
  STRING GetProperty(const char* name) override;
  virtual int Receive(UINT_PTR socket, char* buffer, int size);
  virtual int Send(UINT_PTR socket, const char* bytes, int length);

  // Splits "host[ :]service" (service "23" when absent) and looks it up. True when addresses
  // were found; `record` always receives the host text or peer name and the port.
  static bool Resolv(const char* destination, TCPHOSTRECORD* record, STRING* error,
                     bool noNameLookup);
  // Waits up to `timeout` ms (negative: no limit) for the socket; returns the select count,
  // 0 on time-out, -1 on failure or on a failed connect request.
  static int Select(UINT_PTR socket, bool* read, bool* write, bool connectRequest, int timeout,
                    STRING* error);
  // The text of an error code ("*" expanded with `detail`) and its class.
  static STRING ErrorText(int code, const STRING& detail);
  static int ErrorClass(int code);
  // Resolv uses the older gethostbyname family instead of getaddrinfo while this is set.
  static void UseLegacyResolver(bool legacy);

  UINT_PTR Socket;
  UINT_PTR AcceptSocket;
  bool WinsockReady;
  STRING OwnHostName;
  STRING CallerId;
  int ConnectTimeout;  // ms; -1 means 60000
  long long LastActivity;  // ms of the high-resolution counter; -1 before any transfer
  MUTEXSEM WriteLock;
  EVENTSEM semAcceptDone;

 private:
  // Closes the connection; after a failure the failure's code and text stay readable.
  void HangUp(bool keepError);
  void Touch();
  static void Dump(const char* title, const char* bytes, int length);
};
