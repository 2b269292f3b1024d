// BASEIO: the abstract byte-stream device: a receive ring buffer, a line- and time-out-aware
// Read, Write, an error state and named properties; derived devices supply the transport.
#pragma once

#include <windows.h>

#include "core/stringarray.h"
#include "core/strings.h"
#include "net/ringbuffers.h"
#include "os/syncobjects.h"

// DeviceFlags bits.
#define BASEIO_CONSTRUCTOR_PENDING 1    // the derived constructor signals ConstructorDone
#define BASEIO_NO_READER_THREAD 2       // the constructor starts no reader thread
#define BASEIO_NO_READ_ON_DEMAND 4      // Read never pulls from the device itself
#define BASEIO_DEVICE_IS_PACKETBASED 8  // stream Read is not allowed

#define BASEIO_RECEIVE_BUFFER_SIZE 0x100000
// The largest block one device read moves into the ring buffer.
#define BASEIO_MAX_DEVICE_READ 0x8000

typedef void (*BASEIO_DATACALLBACK)(void* user, const char* data, int length);
typedef void (*BASEIO_NOTIFYCALLBACK)(void* user, int event);

class BASEIO {
 public:
  BASEIO(const char* ourId, const char* callType, const char* parm, unsigned deviceFlags);

  // The transport, supplied by the derived device.
  virtual bool DevRead(char* buffer, int* length, int timeout) = 0;
  virtual bool DevWrite(const char* bytes, int length) = 0;
  virtual int DevGetNumAvail() = 0;
  virtual bool DevIsConnected() = 0;
  virtual ~BASEIO();
  virtual bool DevIsReady() = 0;
  virtual bool MakeCall(const char* destination) = 0;
  virtual bool AcceptCall() = 0;
  virtual bool DropCall() = 0;
  // True while data is waiting or the device is connected.
  virtual bool IsActive();
  virtual void SetNotify(BASEIO_NOTIFYCALLBACK callback, void* user);
  // Starts the reader thread that pulls the device continuously; false when it cannot start.
  virtual bool StartDaemon(BASEIO_DATACALLBACK callback, void* user);
  virtual void SetCallType(const char* text);
  virtual void SetOurId(const char* text);
  virtual STRING GetProperty(const char* name);
  virtual void SetProperty(const char* name, const char* value);

  // Reads until *length bytes, a terminator byte, the time-out (ms) or the end of the connection.
  bool Read(char* buffer, int* length, int timeout, const char* terminators);
  // -1 as length writes a zero-terminated text.
  bool Write(const void* bytes, int length);
  // Hands received bytes to the data callback, or else to the ring buffer.
  void Feed(const char* bytes, int length);
  bool ReadDeviceToRingbuffer(int timeout);
  // Stops the reader thread if there is one; with `markDead` the device is unusable afterwards.
  void KillDaemon(bool markDead);
  // A value stored with SetProperty, or a null STRING.
  STRING GetStoredProperty(const char* name);

  RINGBUFFER Received;
  EVENTSEM semKillThread;
  HANDLE hThread;
  bool IsDead;
  unsigned DeviceFlags;
  STRING OurId;
  STRING CallType;
  STRING Parm;
  STRING Reserved;
  STRINGARRAY PropertyNames;
  STRINGARRAY PropertyValues;
  STRING Pushback;
  int LastError;
  STRING LastErrorString;
  EVENTSEM ConstructorDone;
  BASEIO_DATACALLBACK pfnDataCallback;
  void* DataCallbackUser;
  BASEIO_NOTIFYCALLBACK pfnNotify;
  void* NotifyUser;

 protected:
  // Milliseconds of the high-resolution counter.
  static double NowMs();

 private:
  static unsigned __stdcall Daemon(void* self);
};
