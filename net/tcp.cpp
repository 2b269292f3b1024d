#include <winsock2.h>

#include "net/tcp.h"

#include <cstring>

#include "frame/oxlan.h"
#include "net/ios.h"
#include "os/osys.h"

namespace {
const unsigned kTrace = 0x202;
// Level 7 without category: line reads of the TCP line reader.
const unsigned kLineTrace = 7;

STRING ErrorText(int code) {
  if (code == 0) return OSYS::FormatError(0);
  STRING text = OSYS::FormatError(code);
  // Not every system carries texts for the Winsock numbers.
  if (text == "<no error>") text.Format("Winsock error %d", code);
  return text;
}

// Masks everything after `keyword` and the space that follows it.
bool MaskAfter(STRING& text, const char* keyword) {
  int pos = text.iPos(keyword);
  if (pos < 0) return false;
  int keep = pos + (int)strlen(keyword);
  if (keep < text.Length() && text.At(keep) == ' ') keep++;
  text.Truncate(keep);
  text.Append("******");
  return true;
}
}  // namespace

bool TCP::InitWinsock() {
  WSADATA wsa;
  memset(&wsa, 0, sizeof wsa);
  int rc = WSAStartup(0x0101, &wsa);
  Logit("TCP::InitWinsock WSAStartup vers= %x, highvers= %x, desc= %s, status= %s, maxsocket %d, "
        "maxuppdgram= %d\n",
        wsa.wVersion, wsa.wHighVersion, wsa.szDescription, wsa.szSystemStatus, wsa.iMaxSockets,
        wsa.iMaxUdpDg);
  if (rc != 0) Logit("TCP::InitWinsock failed, rc= %d\n", rc);
  return rc == 0;
}

STRING TCP::GetLastErrorString(int code) {
  if (code == TCP_CURRENT_ERROR)
    code = WSAGetLastError();
  else if (code > 0 && code < WSABASEERR)
    code += WSABASEERR;
  STRING text = ErrorText(code);
  if (code != 0) LogitAt(1, "TCP::GetLastErrorString lasterr=%d, errbuf=%s\n", code, text.Safe());
  return text;
}

STRING TCP::GetLastSocketErrorString(UINT_PTR socket) {
  int code = 0;
  int size = sizeof code;
  if (getsockopt((SOCKET)socket, SOL_SOCKET, SO_ERROR, (char*)&code, &size) != 0)
    code = WSAGetLastError();
  STRING text = ErrorText(code);
  if (code != 0)
    LogitAt(1, "TCP::GetLastSocketErrorString lasterr=%d, errbuf=%s\n", code, text.Safe());
  return text;
}

bool TCP::ReadLine(BASEIO* device, char* buffer, int size, int timeout) {
  if (!device || !buffer || size < 1) return false;
  memset(buffer, 0, (size_t)size);
  int length = size - 1;
  bool ok = length > 0 && device->Read(buffer, &length, timeout, "\n");
  if (ok) {
    if (length > 0 && buffer[length - 1] == '\n') length--;
    int out = 0;
    for (int i = 0; i < length; i++)
      if (buffer[i] != '\r') buffer[out++] = buffer[i];
    memset(buffer + out, 0, (size_t)(size - out));
    length = out;
  } else {
    memset(buffer, 0, (size_t)size);
    length = 0;
  }
  LogitAt(kLineTrace, "TCP::ReadLine ok= %d, l= %d, data= %s\n", ok, length, buffer);
  return ok;
}

STRING TCP::MaskCommand(const char* command) {
  STRING shown(command ? command : "");
  if (!MaskAfter(shown, "PASS ") && shown.iPos("IMAP") >= 0) MaskAfter(shown, "LOGIN");
  return shown;
}

bool TCP::WriteCmd(BASEIO* device, const char* command, char* reply, int size, int timeout) {
  if (!device || !command) return false;
  STRING line(command);
  line.Append("\r\n");
  device->Write(line.Text(), line.Length());
  LogitAt(kTrace, "TCP::WriteCmd %s\n", MaskCommand(command).Safe());
  if (!reply || size < 1 || timeout == 0) return true;
  bool ok = ReadLine(device, reply, size, timeout);
  LogitAt(kTrace, "TCP::WriteCmd returned %s\n", reply);
  return ok;
}
