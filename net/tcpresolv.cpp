// The destination resolver of the TCP/IP device. getaddrinfo and its partners are taken from
// the system at run time; systems without them get the same calls built on gethostbyname.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/oxlan.h"
#include "net/tcpio.h"

namespace {
typedef int(WSAAPI* GETADDRINFO)(const char*, const char*, const addrinfo*, addrinfo**);
typedef int(WSAAPI* GETNAMEINFO)(const sockaddr*, socklen_t, char*, DWORD, char*, DWORD, int);
typedef void(WSAAPI* FREEADDRINFO)(addrinfo*);

struct RESOLVER {
  GETADDRINFO getAddrInfo;
  GETNAMEINFO getNameInfo;
  FREEADDRINFO freeAddrInfo;
};

bool gLegacyResolver = false;

bool IsNumber(const char* text) {
  if (!text || !*text) return false;
  for (const char* p = text; *p; p++)
    if (!isdigit((unsigned char)*p)) return false;
  return true;
}

// One block per result: the list entry followed by its address.
struct LEGACYRESULT {
  addrinfo info;
  sockaddr_in address;
};

int WSAAPI LegacyGetAddrInfo(const char* node, const char* service, const addrinfo* hints,
                             addrinfo** result) {
  (void)hints;
  *result = nullptr;
  u_short port = 0;
  if (service && *service) {
    if (IsNumber(service)) {
      port = htons((u_short)atoi(service));
    } else {
      servent* s = getservbyname(service, "tcp");
      if (!s) return WSATYPE_NOT_FOUND;
      port = (u_short)s->s_port;
    }
  }
  unsigned long numeric = node ? inet_addr(node) : INADDR_NONE;
  unsigned long single[1] = {numeric};
  const unsigned long* list[TCPIPIO_MAX_ADDRESSES + 1] = {};
  if (node && (numeric != INADDR_NONE || strcmp(node, "255.255.255.255") == 0)) {
    list[0] = &single[0];
  } else {
    hostent* h = node ? gethostbyname(node) : nullptr;
    if (!h || h->h_addrtype != AF_INET || h->h_length != 4) {
      int e = WSAGetLastError();
      return e ? e : WSAHOST_NOT_FOUND;
    }
    for (int i = 0; i < TCPIPIO_MAX_ADDRESSES && h->h_addr_list[i]; i++)
      list[i] = reinterpret_cast<const unsigned long*>(h->h_addr_list[i]);
  }
  addrinfo** tail = result;
  for (int i = 0; list[i]; i++) {
    LEGACYRESULT* r = static_cast<LEGACYRESULT*>(calloc(1, sizeof(LEGACYRESULT)));
    if (!r) break;
    r->address.sin_family = AF_INET;
    r->address.sin_port = port;
    memcpy(&r->address.sin_addr, list[i], 4);
    r->info.ai_family = AF_INET;
    r->info.ai_socktype = SOCK_STREAM;
    r->info.ai_protocol = IPPROTO_TCP;
    r->info.ai_addrlen = sizeof r->address;
    r->info.ai_addr = reinterpret_cast<sockaddr*>(&r->address);
    *tail = &r->info;
    tail = &r->info.ai_next;
  }
  return *result ? 0 : WSA_NOT_ENOUGH_MEMORY;
}

void WSAAPI LegacyFreeAddrInfo(addrinfo* list) {
  while (list) {
    addrinfo* next = list->ai_next;
    free(list);  // the entry starts its block
    list = next;
  }
}

bool CopyOut(char* buffer, DWORD size, const char* text) {
  if (strlen(text) >= size) return false;
  strcpy(buffer, text);
  return true;
}

int WSAAPI LegacyGetNameInfo(const sockaddr* address, socklen_t length, char* host, DWORD hostSize,
                             char* service, DWORD serviceSize, int flags) {
  if (!address || address->sa_family != AF_INET || length < (socklen_t)sizeof(sockaddr_in))
    return WSAEAFNOSUPPORT;
  const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(address);
  if (host && hostSize) {
    hostent* h = (flags & NI_NUMERICHOST)
                     ? nullptr
                     : gethostbyaddr(reinterpret_cast<const char*>(&in->sin_addr), 4, AF_INET);
    if (!h && (flags & NI_NAMEREQD)) return WSAHOST_NOT_FOUND;
    if (!CopyOut(host, hostSize, h ? h->h_name : inet_ntoa(in->sin_addr))) return WSAEFAULT;
  }
  if (service && serviceSize) {
    servent* s = (flags & NI_NUMERICSERV) ? nullptr : getservbyport(in->sin_port, "tcp");
    char number[16];
    snprintf(number, sizeof number, "%u", (unsigned)ntohs(in->sin_port));
    if (!CopyOut(service, serviceSize, s ? s->s_name : number)) return WSAEFAULT;
  }
  return 0;
}

RESOLVER LoadSystemResolver() {
  char dir[MAX_PATH];
  UINT n = GetSystemDirectoryA(dir, sizeof dir);
  static const char* const kLibraries[] = {"ws2_32.dll", "wship6.dll"};
  for (const char* name : kLibraries) {
    char path[MAX_PATH + 16];
    snprintf(path, sizeof path, "%s\\%s", n > 0 && n < sizeof dir ? dir : ".", name);
    HMODULE lib = LoadLibraryA(path);
    if (!lib) continue;
    RESOLVER r;
    r.getAddrInfo = reinterpret_cast<GETADDRINFO>((void*)GetProcAddress(lib, "getaddrinfo"));
    r.getNameInfo = reinterpret_cast<GETNAMEINFO>((void*)GetProcAddress(lib, "getnameinfo"));
    r.freeAddrInfo = reinterpret_cast<FREEADDRINFO>((void*)GetProcAddress(lib, "freeaddrinfo"));
    if (r.getAddrInfo && r.getNameInfo && r.freeAddrInfo) {
      Logit("TCPIPIO::Resolv uses getaddrinfo of %s\n", path);
      return r;  // the library stays loaded for the process
    }
    FreeLibrary(lib);
  }
  Logit("TCPIPIO::Resolv uses the gethostbyname family\n");
  return RESOLVER{LegacyGetAddrInfo, LegacyGetNameInfo, LegacyFreeAddrInfo};
}

const RESOLVER& Resolver() {
  static const RESOLVER system = LoadSystemResolver();
  static const RESOLVER legacy = {LegacyGetAddrInfo, LegacyGetNameInfo, LegacyFreeAddrInfo};
  return gLegacyResolver ? legacy : system;
}

// Four decimal numbers separated by dots, nothing else.
bool ParseDotted(const char* text, int part[4]) {
  const char* p = text;
  for (int i = 0; i < 4; i++) {
    if (!isdigit((unsigned char)*p)) return false;
    long v = 0;
    while (isdigit((unsigned char)*p)) {
      v = v * 10 + (*p++ - '0');
      if (v > 99999) return false;
    }
    part[i] = (int)v;
    if (i < 3 && *p++ != '.') return false;
  }
  return *p == 0;
}
}  // namespace

void TCPIPIO::UseLegacyResolver(bool legacy) { gLegacyResolver = legacy; }

bool TCPIPIO::Resolv(const char* destination, TCPHOSTRECORD* record, STRING* error,
                     bool noNameLookup) {
  Logit("TCPIPIO::Resolv dest= %s, no_iptoname= %d\n", destination ? destination : "<NULL>",
        noNameLookup);
  TCPHOSTRECORD scratch;
  if (!record) record = &scratch;
  memset(record, 0, sizeof *record);
  record->Family = AF_INET;
  record->AddressLength = 4;
  if (error) *error = "";

  const char* p = destination ? destination : "";
  p += strspn(p, " :*#");
  size_t hostLength = strcspn(p, " :");
  STRING host(p, (int)hostLength, 0);
  host.MakeNotNull();
  p += hostLength;
  p += strspn(p, " :");
  STRING service(p, (int)strcspn(p, " :"), 0);
  if (service.IsEmpty()) service = "23";
  int part[4];
  if (ParseDotted(host.Safe(), part)) host.Format("%d.%d.%d.%d", part[0], part[1], part[2], part[3]);

  const RESOLVER& r = Resolver();
  addrinfo hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* list = nullptr;
  int rc = r.getAddrInfo(host.Safe(), service.Safe(), &hints, &list);
  STRING failure;
  if (rc == WSATYPE_NOT_FOUND) {
    // Only the service is unknown: the host may still resolve, and the caller sees port 0.
    failure = TCP::GetLastErrorString(rc);
    rc = r.getAddrInfo(host.Safe(), nullptr, &hints, &list);
  }
  if (rc != 0 || !list) {
    if (failure.IsEmpty()) failure = TCP::GetLastErrorString(rc ? rc : WSAHOST_NOT_FOUND);
    if (error) *error = failure;
    servent* s = getservbyname(service.Safe(), "tcp");
    record->Port = s ? ntohs((u_short)s->s_port) : atoi(service.Safe());
    lstrcpynA(record->Name, host.Safe(), sizeof record->Name);
    Logit("TCPIPIO::~Resolv %s failed: %s, port= %d\n", host.Safe(), failure.Safe(), record->Port);
    return false;
  }
  if (error) *error = failure;
  sockaddr_in from;
  ASSERT(sizeof(from)==list->ai_addrlen);
  const sockaddr_in* first = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
  record->Port = ntohs(first->sin_port);
  char name[256] = "<unknown>";
  if (noNameLookup) {
    if (inet_addr(host.Safe()) == INADDR_NONE) lstrcpynA(name, host.Safe(), sizeof name);
  } else if (r.getNameInfo(list->ai_addr, (socklen_t)list->ai_addrlen, name, sizeof name, nullptr,
                           0, NI_NAMEREQD) != 0) {
    lstrcpynA(name, "<unknown>", sizeof name);
  }
  lstrcpynA(record->Name, name, sizeof record->Name);
  for (addrinfo* a = list; a && record->Count < TCPIPIO_MAX_ADDRESSES; a = a->ai_next) {
    if (a->ai_family != AF_INET || a->ai_addrlen < sizeof(sockaddr_in)) continue;
    record->Addresses[record->Count++] =
        reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
  }
  r.freeAddrInfo(list);
  Logit("TCPIPIO::~Resolv %s: %s, port= %d, %d address(es)\n", host.Safe(), record->Name,
        record->Port, record->Count);
  return record->Count > 0;
}
