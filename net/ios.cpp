#include "net/ios.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/osys.h"

namespace {
const unsigned kTraceCalls = 0x101;
const unsigned kTraceSteps = 0x103;
const unsigned kTraceData = 0x108;
// How long an idle reader thread sleeps before it looks at a disconnected device again.
const int kDaemonIdleMs = 100;

bool IsTerminator(const char* terminators, char byte) {
  return terminators && strchr(terminators, byte) != nullptr;
}
}  // namespace

BASEIO::BASEIO(const char* ourId, const char* callType, const char* parm, unsigned deviceFlags)
    : Received(BASEIO_RECEIVE_BUFFER_SIZE),
      semKillThread(false),
      hThread(nullptr),
      IsDead(false),
      DeviceFlags(deviceFlags),
      OurId(ourId),
      CallType(callType),
      Parm(parm),
      Reserved(""),
      PropertyNames(8),
      PropertyValues(8),
      Pushback(""),
      LastError(0),
      LastErrorString("<unknown>"),
      ConstructorDone((deviceFlags & BASEIO_CONSTRUCTOR_PENDING) == 0),
      pfnDataCallback(nullptr),
      DataCallbackUser(nullptr),
      pfnNotify(nullptr),
      NotifyUser(nullptr) {
  Logit("BASEIO::BASEIO this= %08x, ourid= %s, calltype= %s, parm= %s\n", (unsigned)(UINT_PTR)this,
        OurId.Safe(), CallType.Safe(), Parm.Safe());
  Logit("BASEIO::BASEIO semKillThreadHandle= %08x\n", (unsigned)(UINT_PTR)semKillThread.Handle());
  Logit("BASEIO::BASEIO ConstructorDoneHandle= %08x\n",
        (unsigned)(UINT_PTR)ConstructorDone.Handle());
  const unsigned noThread =
      BASEIO_NO_READER_THREAD | BASEIO_NO_READ_ON_DEMAND | BASEIO_DEVICE_IS_PACKETBASED;
  if ((DeviceFlags & noThread) == 0) BASEIO::StartDaemon(nullptr, nullptr);
  Logit("BASEIO::BASEIO done\n");
}

BASEIO::~BASEIO() {
  Logit("BASEIO::~BASEIO this= %08x\n", (unsigned)(UINT_PTR)this);
  ASSERT(!this->hThread);
  // A thread left running would read a device that no longer exists.
  if (hThread) KillDaemon(true);
  IsDead = true;
  Logit("BASEIO::~BASEIO done\n");
}

double BASEIO::NowMs() {
  int64_t counter = 0, frequency = 0;
  if (!OSYS::GetPerfCounter(&counter, &frequency) || frequency <= 0) return (double)GetTickCount();
  return (double)counter * 1000.0 / (double)frequency;
}

bool BASEIO::IsActive() {
  return Received.Count() + DevGetNumAvail() > 0 || DevIsConnected();
}

void BASEIO::SetNotify(BASEIO_NOTIFYCALLBACK callback, void* user) {
  LogitAt(kTraceCalls, "BASEIO::SetNotify %08x\n", (unsigned)(UINT_PTR)callback);
  pfnNotify = callback;
  NotifyUser = user;
}

bool BASEIO::StartDaemon(BASEIO_DATACALLBACK callback, void* user) {
  LogitAt(kTraceCalls, "BASEIO::StartDaemon callback= %08x\n", (unsigned)(UINT_PTR)callback);
  ASSERT(!this->IsDead);
  ASSERT(!this->hThread);
  if (IsDead || hThread) return false;
  pfnDataCallback = callback;
  DataCallbackUser = user;
  semKillThread.Reset();
  hThread = OSYS::CreateThread(Daemon, this);
  LogitAt(kTraceCalls, "BASEIO::~StartDaemon hThread= %08x\n", (unsigned)(UINT_PTR)hThread);
  return hThread != nullptr;
}

unsigned __stdcall BASEIO::Daemon(void* self) {
  BASEIO* device = static_cast<BASEIO*>(self);
  OXLANAPP::InstallCrashHandler(0);
  device->ConstructorDone.Wait(-1);
  LogitAt(kTraceCalls, "BASEIO::Daemon starts for %08x\n", (unsigned)(UINT_PTR)self);
  while (!device->semKillThread.Wait(0)) {
    if (!device->ReadDeviceToRingbuffer(-1) && !device->DevIsConnected())
      device->semKillThread.Wait(kDaemonIdleMs);
  }
  LogitAt(kTraceCalls, "BASEIO::Daemon ends for %08x\n", (unsigned)(UINT_PTR)self);
  return 0;
}

void BASEIO::KillDaemon(bool markDead) {
  if (hThread) {
    LogitAt(kTraceCalls, "BASEIO::KillDaemon hThread= %08x\n", (unsigned)(UINT_PTR)hThread);
    semKillThread.Set();
    if (OSYS::WaitThread(hThread, -1)) hThread = nullptr;
    ASSERT(!this->hThread);
  } else {
    LogitAt(kTraceCalls,
            "BASEIO::KillDaemon nothing to do (deamonless device or already killed)\n");
  }
  if (markDead) IsDead = true;
}

void BASEIO::SetCallType(const char* text) {
  Logit("BASEIO::SetCallType old= %s, new= %s\n", CallType.Safe(), text ? text : "<NULL>");
  CallType = text;
}

void BASEIO::SetOurId(const char* text) {
  Logit("BASEIO::SetOurId old= %s, new= %s\n", OurId.Safe(), text ? text : "<NULL>");
  OurId = text;
}

STRING BASEIO::GetProperty(const char* name) {
  STRING result;
  if (!STRING::Compare(name, "ONLINE")) {
    result = "0";
  } else if (!STRING::Compare(name, "LASTERROR")) {
    result = STRING(LastError);
  } else if (!STRING::Compare(name, "LASTERRORSTRING")) {
    result = LastErrorString;
  } else if (!STRING::Compare(name, "OWNID")) {
    result = OurId;
  } else if (!STRING::Compare(name, "CALLERID")) {
    result = "<unknown>";
  } else if (!STRING::Compare(name, "DEVICENAME")) {
    result = "BASEIO";
  } else {
    result = "BASEIO::BAD-REQUEST";
  }
  LogitAt(kTraceSteps, "BASEIO::GetProperty %s= %s\n", name ? name : "<NULL>", result.Safe());
  return result;
}

void BASEIO::SetProperty(const char* name, const char* value) {
  LogitAt(kTraceCalls, "BASEIO::SetProperty %s= %s\n", name ? name : "<NULL>",
          value ? value : "<NULL>");
  if (!name) return;
  DYNARRAYLOCK hold(PropertyNames);
  for (int i = 0; i < PropertyNames.Count(); i++) {
    if (!STRING::Compare(PropertyNames.GetItem(i)->Safe(), name)) {
      *PropertyValues.GetItem(i) = value;
      return;
    }
  }
  PropertyNames.Add(STRING(name));
  PropertyValues.Add(STRING(value));
}

STRING BASEIO::GetStoredProperty(const char* name) {
  DYNARRAYLOCK hold(PropertyNames);
  for (int i = 0; name && i < PropertyNames.Count(); i++)
    if (!STRING::Compare(PropertyNames.GetItem(i)->Safe(), name)) return *PropertyValues.GetItem(i);
  return STRING();
}

bool BASEIO::Read(char* buffer, int* length, int timeout, const char* terminators) {
  LogitAt(kTraceCalls, "BASEIO::Read %d %d\n", length ? *length : -1, timeout);
  ASSERT(!this->IsDead);
  ASSERT((this->DeviceFlags & BASEIO_DEVICE_IS_PACKETBASED)==0);
  ASSERT(this->pfnDataCallback==NULL);
  if (!length) return false;
  if (IsDead || (DeviceFlags & BASEIO_DEVICE_IS_PACKETBASED) || pfnDataCallback || !buffer ||
      *length <= 0) {
    *length = 0;
    return false;
  }
  double start = NowMs();
  int step = timeout / 10;
  int done = 0;
  double elapsed = 0;
  do {
    if (Pushback.Length() > 0) {
      buffer[done++] = Pushback.At(0);
      Pushback.DeleteLeft(1);
      LogitAt(kTraceSteps, "BASEIO::Read got %d byte from pushback\n", 1);
    } else {
      int wait = step;
      if (Received.Count() == 0 && !hThread && !(DeviceFlags & BASEIO_NO_READ_ON_DEMAND)) {
        ReadDeviceToRingbuffer(step);
        wait = 0;
      }
      int n = *length - done;
      Received.Read(buffer + done, &n, wait, terminators);
      done += n;
      LogitAt(kTraceSteps, "BASEIO::Read got %d byte packet\n", n);
    }
    elapsed = NowMs() - start;
    LogitAt(kTraceSteps, "BASEIO::Read loop fill= %d, dura= %d\n", done, (int)elapsed);
    if (done > 0 && IsTerminator(terminators, buffer[done - 1])) {
      LogitAt(kTraceSteps, "BASEIO::Read got readuntil byte ... break;\n");
      break;
    }
  } while (done < *length && elapsed < timeout && IsActive());
  *length = done;
  LogitAt(kTraceCalls, "BASEIO::~Read done ldone=%d, *plen= %d, dura= %d\n", done, *length,
          (int)elapsed);
  return done > 0;
}

bool BASEIO::ReadDeviceToRingbuffer(int timeout) {
  int n = DevGetNumAvail();
  LogitAt(kTraceSteps, "BASEIO::ReadDeviceToRingbuffer numavail %d\n", n);
  if (n < 1) n = timeout == -1 ? 1 : 128;
  if (n > BASEIO_MAX_DEVICE_READ) n = BASEIO_MAX_DEVICE_READ;
  // From the heap: the reader thread runs on a small stack.
  char* local = static_cast<char*>(malloc((size_t)n));
  if (!local) return false;
  bool ok = DevRead(local, &n, timeout);
  if (ok && n > 0) Feed(local, n);
  LogitAt(kTraceSteps, "BASEIO::ReadDeviceToRingbuffer got %d bytes\n", ok ? n : 0);
  free(local);
  return ok;
}

void BASEIO::Feed(const char* bytes, int length) {
  ASSERT(!this->IsDead);
  LogitAt(kTraceCalls, "BASEIO::Feed len %d\n", length);
  if (IsDead || !bytes || length <= 0) return;
  if (LogitAt(kTraceData, nullptr)) {
    LogitAt(kTraceData, "BASEIO::Feed data=\n");
    for (int i = 0; i < length; i += 16) {
      char line[8 + 16 * 3 + 2];
      int k = snprintf(line, sizeof line, "     ");
      for (int j = i; j < length && j < i + 16; j++)
        k += snprintf(line + k, sizeof line - (size_t)k, " %02x", (unsigned char)bytes[j]);
      LogitAt(kTraceData, "%s\n", line);
    }
  }
  if (pfnDataCallback)
    pfnDataCallback(DataCallbackUser, bytes, length);
  else
    Received.Write(bytes, length);
  LogitAt(kTraceCalls, "BASEIO::~Feed ok %d\n", length);
}

bool BASEIO::Write(const void* bytes, int length) {
  LogitAt(kTraceCalls, "BASEIO::Write len %d\n", length);
  ASSERT(!this->IsDead);
  if (IsDead || !bytes) return false;
  if (length == -1) length = (int)strlen(static_cast<const char*>(bytes));
  bool ok = DevWrite(static_cast<const char*>(bytes), length);
  LogitAt(kTraceCalls, "BASEIO::~Write ok %d\n", ok);
  return ok;
}
