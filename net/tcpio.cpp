#include <winsock2.h>

#include "net/tcpio.h"

#include <cstdio>
#include <cstring>

#include "frame/oxlan.h"

namespace {
const unsigned kTrace = 0x202;
const unsigned kDetail = 0x203;
const unsigned kDump = 0x207;
const int kDefaultConnectTimeout = 60000;
const int kWriteAttemptMs = 2500;

struct ERRORENTRY {
  int code;
  int errorClass;
  const char* text;
};
const ERRORENTRY kErrors[] = {
    {TCPERR_NO_RESPONSE, 400, "No response. *"},
    {TCPERR_NO_SOCKET_OR_SERVICE, 500, "No TCP/IP socket or service. *"},
    {TCPERR_HOST_NOT_FOUND, 500, "Host not found. *"},
    {TCPERR_REMOTE_DISCONNECTED, 500, "Remote disconnected"},
    {TCPERR_RECV_FAILED, 500, "Recv failed"},
    {TCPERR_IOCTL_FAILED, 500, "Error Ioctl failed. *"},
    {TCPERR_LISTEN_FAILED, 500, "Listen failed. *"},
    {TCPERR_ACCEPT_FAILED, 500, "Accept failed. *"},
    {TCPERR_BIND_FAILED, 500, "Bind failed. *"},
    {0, 200, "No Error"},
};

const ERRORENTRY* FindError(int code) {
  for (const ERRORENTRY& e : kErrors)
    if (e.code == code) return &e;
  return nullptr;
}

STRING Dotted(unsigned long address) {
  in_addr a;
  a.s_addr = address;
  return STRING(inet_ntoa(a));
}
}  // namespace

TCPIPIO::TCPIPIO(const char* ourId, const char* callType, const char* parm)
    : BASEIO(ourId, callType, parm, BASEIO_CONSTRUCTOR_PENDING | BASEIO_NO_READER_THREAD),
      Socket(TCPIPIO_NO_SOCKET),
      AcceptSocket(TCPIPIO_NO_SOCKET),
      WinsockReady(false),
      OwnHostName(""),
      CallerId("<unknown>"),
      ConnectTimeout(-1),
      LastActivity(-1),
      WriteLock(false, nullptr),
      semAcceptDone(false) {
  int colon = OurId.Pos(":");
  if (colon >= 0) {
    STRING rewritten;
    rewritten.Format("%s[%s]", OurId.Ptr(colon + 1), OurId.Left(colon).Safe());
    OurId = rewritten;
  }
  Logit("TCPIPIO::TCPIPIO this= %08x, this->OurId= %s\n", (unsigned)(UINT_PTR)this, OurId.Safe());
  WinsockReady = TCP::InitWinsock();
  if (WinsockReady) {
    char name[256] = "";
    if (gethostname(name, sizeof name) == 0) OwnHostName = name;
    CallerId = "<unknown>";
  }
  semAcceptDone.Set();
  ConstructorDone.Set();
  Logit("TCPIPIO::TCPIPIO done\n");
}

TCPIPIO::~TCPIPIO() {
  Logit("TCPIPIO::~TCPIPIO this= %08x\n", (unsigned)(UINT_PTR)this);
  if (DevIsConnected()) {
    DropCall();
    Logit("TCPIPIO::~TCPIPIO after DropCall()\n");
  }
  AcceptSocket = TCPIPIO_NO_SOCKET;
  ASSERT(!this->DevIsConnected());
  KillDaemon(true);
  semAcceptDone.Wait(-1);
  Logit("TCPIPIO::~TCPIPIO after semAcceptDone.Wait()\n");
  if (WinsockReady) WSACleanup();
}

void TCPIPIO::Touch() { LastActivity = (long long)NowMs(); }

int TCPIPIO::Receive(UINT_PTR socket, char* buffer, int size) {
  return recv((SOCKET)socket, buffer, size, 0);
}

int TCPIPIO::Send(UINT_PTR socket, const char* bytes, int length) {
  return send((SOCKET)socket, bytes, length, 0);
}

bool TCPIPIO::AcceptCall() {
  Logit("TCPIPIO::AcceptCall not supported by this device\n");
  return false;
}

STRING TCPIPIO::ErrorText(int code, const STRING& detail) {
  const ERRORENTRY* e = FindError(code);
  if (!e) return STRING(code);
  STRING text(e->text);
  if (text.Length() > 0 && text.At(text.Length() - 1) == '*') {
    text.Truncate(text.Length() - 1);
    text.Append("(");
    text.Append(detail.Safe());
    text.Append(")");
  }
  return text;
}

int TCPIPIO::ErrorClass(int code) {
  const ERRORENTRY* e = FindError(code);
  return e ? e->errorClass : 599;
}

int TCPIPIO::Select(UINT_PTR socket, bool* read, bool* write, bool connectRequest, int timeout,
                    STRING* error) {
  fd_set readSet, writeSet, exceptSet;
  FD_ZERO(&readSet);
  FD_ZERO(&writeSet);
  FD_ZERO(&exceptSet);
  bool wantRead = read && *read;
  bool wantWrite = write && *write;
  if (wantRead) FD_SET((SOCKET)socket, &readSet);
  if (wantWrite) FD_SET((SOCKET)socket, &writeSet);
  FD_SET((SOCKET)socket, &exceptSet);
  if (read) *read = false;
  if (write) *write = false;
  timeval tv;
  tv.tv_sec = timeout / 1000;
  tv.tv_usec = (timeout % 1000) * 1000;
  LogitAt(kDetail, "TCPIPIO::Select for skt %d before select timout= %d/%d\n", (int)socket,
          (int)tv.tv_sec, (int)tv.tv_usec);
  int rc = select(0, wantRead ? &readSet : nullptr, wantWrite ? &writeSet : nullptr, &exceptSet,
                  timeout < 0 ? nullptr : &tv);
  if (rc > 0) {
    if (connectRequest && FD_ISSET((SOCKET)socket, &exceptSet)) return -1;
    if (read) *read = wantRead && FD_ISSET((SOCKET)socket, &readSet);
    if (write) *write = wantWrite && FD_ISSET((SOCKET)socket, &writeSet);
  } else if (rc < 0) {
    STRING text = TCP::GetLastErrorString(TCP_CURRENT_ERROR);
    if (error) *error = text;
    Logit("TCPIPIO::Select for skt %d failed with %s\n", (int)socket, text.Safe());
  }
  return rc;
}

bool TCPIPIO::MakeCall(const char* destination) {
  Logit("TCPIPIO::MakeCall\n");
  ASSERT(!this->IsDead);
  ASSERT(!this->DevIsConnected());
  if (IsDead || DevIsConnected() || !destination) return false;
  LastErrorString = "";
  Logit("TCPIPIO::MakeCall(%s)\n", destination);
  // Bytes left over from an earlier connection do not belong to this one.
  Received.Clear();
  Pushback = "";

  TCPHOSTRECORD host;
  STRING resolveError;
  if (!Resolv(destination, &host, &resolveError, false)) {
    LastError = TCPERR_HOST_NOT_FOUND;
    LastErrorString = resolveError;
    Logit("TCPIPIO::~MakeCall last error= %d (%s)\n", LastError, LastErrorString.Safe());
    return false;
  }
  STRING dotted = Dotted(host.Addresses[0]);
  Logit("TCPIPIO::MakeCall after resolv() hnm= %08x host %s/%s, port= %d\n",
        (unsigned)(UINT_PTR)&host, host.Name, dotted.Safe(), host.Port);
  SOCKET sock = socket(AF_INET, SOCK_STREAM, 0);
  if (sock == INVALID_SOCKET || host.Port == 0) {
    if (sock == INVALID_SOCKET) {
      LastErrorString = TCP::GetLastErrorString(TCP_CURRENT_ERROR);
    } else {
      // The resolver's text says why the service has no port.
      LastErrorString =
          resolveError.HasText() ? resolveError : TCP::GetLastSocketErrorString(sock);
      closesocket(sock);
    }
    LastError = TCPERR_NO_SOCKET_OR_SERVICE;
    Logit("TCPIPIO::~MakeCall last error= %d (%s)\n", LastError, LastErrorString.Safe());
    return false;
  }
  Logit("TCPIPIO::MakeCall after socket(): sock= %d\n", (int)sock);
  u_long nonBlocking = 1;
  ioctlsocket(sock, FIONBIO, &nonBlocking);
  sockaddr_in to;
  memset(&to, 0, sizeof to);
  to.sin_family = AF_INET;
  to.sin_port = htons((u_short)host.Port);
  to.sin_addr.s_addr = host.Addresses[0];
  int rc = connect(sock, (sockaddr*)&to, sizeof to);
  int wsaError = rc == 0 ? 0 : WSAGetLastError();
  bool connected = rc == 0;
  if (!connected && (wsaError == WSAEWOULDBLOCK || wsaError == WSAEINPROGRESS)) {
    int timeout = ConnectTimeout == -1 ? kDefaultConnectTimeout : ConnectTimeout;
    bool readable = false, writable = true;
    int n = Select(sock, &readable, &writable, true, timeout, &LastErrorString);
    if (n > 0 && writable) {
      Logit("TCPIPIO::MakeCall sock %d in writefds\n", (int)sock);
      connected = true;
      Touch();
    } else if (n == 0 && LastErrorString.IsEmpty()) {
      // A time-out leaves no error on the socket; name it.
      LastErrorString = TCP::GetLastErrorString(WSAETIMEDOUT);
    }
  }
  if (connected) {
    Logit("TCPIPIO::MakeCall after connect(): rc= %d\n", rc);
    CallerId.Format("%s (%s)", host.Name, dotted.Safe());
    LastError = 0;
    Socket = (UINT_PTR)sock;
    Touch();
  } else {
    LastError = TCPERR_NO_RESPONSE;
    if (LastErrorString.IsEmpty())
      LastErrorString = wsaError && wsaError != WSAEWOULDBLOCK && wsaError != WSAEINPROGRESS
                            ? TCP::GetLastErrorString(wsaError)
                            : TCP::GetLastSocketErrorString(sock);
    closesocket(sock);
  }
  Logit("TCPIPIO::~MakeCall last error= %d WSABASEERR+%d\n", LastError,
        wsaError ? wsaError - WSABASEERR : 0);
  return connected;
}

bool TCPIPIO::DevRead(char* buffer, int* length, int timeout) {
  LogitAt(kTrace, "TCPIPIO::DevRead %d\n", length ? *length : -1);
  if (!length) return false;
  int wanted = *length;
  *length = 0;
  int rrc = 0;
  if (DevIsConnected() && buffer && wanted > 0) {
    bool doread = true, dowrite = false;
    rrc = Select(Socket, &doread, &dowrite, false, timeout, &LastErrorString);
    if (rrc > 0) {
      ASSERT(doread);
      int n = doread ? DevGetNumAvail() : 0;
      int got = n > 0 ? Receive(Socket, buffer, n < wanted ? n : wanted) : 0;
      if (got > 0) {
        *length = got;
        Touch();
        LogitAt(kTrace, "TCPIPIO::DevRead done ok=%d *plen=%d\n", 1, got);
        Dump("RCV", buffer, got);
        return true;
      }
      if (doread) {
        // Readable with nothing to read: the peer has closed (or reset) the connection.
        LastError = n > 0 ? TCPERR_RECV_FAILED : TCPERR_REMOTE_DISCONNECTED;
        LastErrorString = TCP::GetLastErrorString(TCP_CURRENT_ERROR);
        Logit("TCPIPIO::DevRead read disconnect rc=%d, lasterror= %d\n", got, LastError);
        HangUp(true);
      }
    } else if (rrc < 0) {
      LastError = TCPERR_RECV_FAILED;
      Logit("TCPIPIO::DevRead read error rc=%d, lasterror= %d\n", rrc, LastError);
      if (Parm.IsNull() || Parm.ToInt() == 0) HangUp(true);
    }
  }
  LogitAt(kTrace, "TCPIPIO::DevRead done ok=%d rrc= %d, *plen=%d\n", 0, rrc, *length);
  return false;
}

bool TCPIPIO::DevWrite(const char* bytes, int length) {
  LogitAt(kTrace, "TCPIPIO::DevWrite l=%d on skt= %d \n", length, (int)Socket);
  if (!DevIsConnected() || !bytes || length < 0) {
    LogitAt(kTrace, "TCPIPIO::DevWrite done rc= %d, l=%d\n", 0, length);
    return false;
  }
  int rc = 1;
  int sent = 0;
  int wsaError = 0;
  WriteLock.Obtain(-1);
  while (sent < length) {
    bool readable = false, writable = true;
    rc = Select(Socket, &readable, &writable, false, kWriteAttemptMs, &LastErrorString);
    if (rc < 0) {
      wsaError = WSAGetLastError();
      Logit("TCPIPIO::DevWrite select for write failed, rrc= %d\n", rc);
      break;
    }
    if (rc == 0 || !writable) {
      rc = 0;
      break;
    }
    int n = Send(Socket, bytes + sent, length - sent);
    if (n < 0) {
      wsaError = WSAGetLastError();
      // A full send buffer despite the select: try again with the next select.
      if (wsaError == WSAEWOULDBLOCK) continue;
      rc = -1;
      break;
    }
    LogitAt(kDetail, "TCPIPIO::DevWrite pending done ok on skt= %d\n", (int)Socket);
    sent += n;
    if (sent < length)
      LogitAt(kDetail, "TCPIPIO::DevWrite wrote partial packet. thismany= %d, howmany= %d, l= %d\n",
              n, sent, length);
  }
  WriteLock.Release();
  if (rc <= 0) {
    // A write that cannot complete breaks the stream: the connection is given up.
    if (rc < 0) {
      LastError = TCPERR_REMOTE_DISCONNECTED;
      LastErrorString = TCP::GetLastErrorString(wsaError ? wsaError : TCP_CURRENT_ERROR);
    } else {
      LastError = TCPERR_NO_RESPONSE;
      LastErrorString = TCP::GetLastErrorString(WSAETIMEDOUT);
    }
    Logit("TCPIPIO::DevWrite error rc=%d on skt=%d, error=%s\n", rc, (int)Socket,
          LastErrorString.Safe());
    HangUp(true);
    LogitAt(kTrace, "TCPIPIO::DevWrite done rc= %d, l=%d\n", 0, length);
    return false;
  }
  Dump("SEND", bytes, length);
  Touch();
  LogitAt(kTrace, "TCPIPIO::DevWrite done rc= %d, l=%d\n", 1, length);
  return true;
}

int TCPIPIO::DevGetNumAvail() {
  u_long avail = 0;
  if (DevIsConnected() && ioctlsocket((SOCKET)Socket, FIONREAD, &avail) != 0) {
    LastError = TCPERR_IOCTL_FAILED;
    LastErrorString = TCP::GetLastErrorString(TCP_CURRENT_ERROR);
    avail = 0;
  }
  LogitAt(kDetail, "TCPIPIO::DevGetNumAvail avail=%d \n", (int)avail);
  return (int)avail;
}

bool TCPIPIO::DropCall() {
  HangUp(false);
  return true;
}

void TCPIPIO::HangUp(bool keepError) {
  Logit("TCPIPIO::DropCall socket= %d\n", (int)Socket);
  AcceptSocket = TCPIPIO_NO_SOCKET;
  if (DevIsConnected()) {
    SOCKET sock = (SOCKET)Socket;
    Socket = TCPIPIO_NO_SOCKET;
    int rc = shutdown(sock, SD_BOTH);
    LogitAt(kTrace, "TCPIPIO::DropCall shutdown(%d) done, err= %d\n", (int)sock,
            rc == 0 ? 0 : WSAGetLastError());
    u_long blocking = 0;
    ioctlsocket(sock, FIONBIO, &blocking);
    LogitAt(kTrace, "TCPIPIO::DropCall before soclose(%d)\n", (int)sock);
    rc = closesocket(sock);
    LogitAt(kTrace, "TCPIPIO::DropCall soclose(%d) done, rc= %d\n", (int)sock, rc);
    if (!keepError) LastError = 0;
    CallerId = "<unknown>";
  }
  Logit("TCPIPIO::~DropCall\n");
}

STRING TCPIPIO::GetProperty(const char* name) {
  STRING value;
  if (!STRING::Compare(name, "ONLINE")) {
    value.Format("%d", DevIsConnected() ? 1 : 0);
  } else if (!STRING::Compare(name, "OWNID")) {
    value = OwnHostName;
  } else if (!STRING::Compare(name, "CALLERID")) {
    value = CallerId;
  } else if (!STRING::Compare(name, "DEVICENAME")) {
    value = "TCPIP";
  } else if (!STRING::Compare(name, "SOCKET")) {
    value.Format("%d", (int)(INT_PTR)Socket);
  } else if (!STRING::Compare(name, "ACCEPTPORT")) {
    value = "-1";
  } else if (!STRING::Compare(name, "BANDWIDTH")) {
    value = "10000000";
  } else if (!STRING::Compare(name, "IDLE_TIME")) {
    if (LastActivity == -1)
      value = "-1";
    else
      value.Format("%llu", (unsigned long long)(((long long)NowMs() - LastActivity) / 1000));
  } else if (!STRING::Compare(name, "LASTERROR")) {
    value = STRING(LastError);
  } else if (!STRING::Compare(name, "LASTERRORSTRING")) {
    value = ErrorText(LastError, LastErrorString);
  } else if (!STRING::Compare(name, "LASTERRORCLASS")) {
    value = STRING(ErrorClass(LastError));
  } else if (!STRING::Compare(name, "WSALASTERRORSTRING")) {
    value = LastErrorString;
  } else {
    ASSERT_TEXT(FALSE, "FALSE", "*%s*", name ? name : "<NULL>");
    return BASEIO::GetProperty(name);
  }
  LogitAt(kDetail, "TCPIPIO::GetProperty %s= %s\n", name, value.Safe());
  return value;
}

void TCPIPIO::Dump(const char* title, const char* bytes, int length) {
  if (!LogitAt(kDump, nullptr)) return;
  LogitAt(kDump, "TCPIPIO::%s : \n", title);
  for (int i = 0; i < length; i += 16) {
    char hex[16 * 3 + 2];
    char text[17];
    int k = 0, t = 0;
    for (int j = i; j < i + 16 && j < length; j++) {
      unsigned char b = (unsigned char)bytes[j];
      k += snprintf(hex + k, sizeof hex - (size_t)k, "%02x ", b);
      if (j - i == 7) hex[k++] = ' ', hex[k] = 0;
      text[t++] = b >= 32 && b < 128 ? (char)b : '.';
    }
    text[t] = 0;
    LogitAt(kDump, "    %s [%s]\n", hex, text);
  }
}
