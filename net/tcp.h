// TCP: the helpers around the TCP/IP device: Winsock start-up, Winsock error texts, and the
// line-oriented reply reader and command writer that text protocols such as SMTP use.
#pragma once

#include <windows.h>

#include "core/strings.h"

class BASEIO;

// The code that asks GetLastErrorString for the calling thread's current Winsock error.
#define TCP_CURRENT_ERROR (-9999)

namespace TCP {
bool InitWinsock();
// The system's text for a Winsock error; codes below 10000 count from WSABASEERR.
STRING GetLastErrorString(int code);
// The text of the error pending on `socket`.
STRING GetLastSocketErrorString(UINT_PTR socket);
// Reads one line ending in LF (at most size - 1 bytes) into `buffer`, without LF and CRs.
bool ReadLine(BASEIO* device, char* buffer, int size, int timeout);
// Sends `command` plus CR LF and, given a reply buffer and a time-out, reads one reply line.
bool WriteCmd(BASEIO* device, const char* command, char* reply, int size, int timeout);
// The command as the log shows it: passwords of PASS and IMAP LOGIN replaced by "******".
STRING MaskCommand(const char* command);
}  // namespace TCP
