#include "setup/tempfolder.h"

#include <windows.h>
#include <wincrypt.h>

#include "core/stringarray.h"
#include "frame/oxlan.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "setup/journalfolder.h"

namespace {

// 32 random bits for a folder name nobody can guess in advance.
DWORD RandomNumber() {
  DWORD number = 0;
  HCRYPTPROV provider = 0;
  if (CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
    if (!CryptGenRandom(provider, sizeof number, reinterpret_cast<BYTE*>(&number))) number = 0;
    CryptReleaseContext(provider, 0);
  }
  if (number == 0) {
    // Without the system's generator: the counter, the clock and the process id mixed.
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    number = counter.LowPart ^ (DWORD)(counter.HighPart * 2654435761u) ^ GetTickCount() ^
             (GetCurrentProcessId() << 16);
  }
  return number;
}

// TokenElevation of the Vista headers (XP's have none): a DWORD, non-zero when elevated.
const int kTokenElevation = 20;

}  // namespace

STRING TEMPFOLDER::Path() {
  char buffer[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("TEMP", buffer, sizeof buffer);
  return n > 0 && n < sizeof buffer ? STRING(buffer) : STRING();
}

STRING TEMPFOLDER::MakeNew(const STRING& temp, const char* prefix, bool restricted) {
  for (int attempt = 0; attempt < 16; attempt++) {
    STRING name;
    name.Format("%s%08lX", prefix, (unsigned long)RandomNumber());
    FILENAME folder(temp, name);
    if (restricted ? JOURNALFOLDER::Make(folder) : CreateDirectoryA(folder.Text(), nullptr) != FALSE) {
      Logit("SETUP::TempFolder made %s%s\n", folder.Safe(), restricted ? " for SYSTEM and Administrators" : "");
      return folder;
    }
    DWORD error = GetLastError();
    Logit("SETUP::TempFolder %s not made: %s\n", folder.Safe(), OSYS::FormatError((int)error).Safe());
    // Only a name taken already is worth another try.
    if (!folder.Exists()) break;
  }
  return STRING();
}

bool TEMPFOLDER::Remove(const STRING& folder) {
  OSYS::DeleteTree(folder, "*.*", true);
  if (!FILENAME(folder).Exists() || RemoveDirectoryA(folder.Text())) {
    Logit("SETUP::TempFolder removed %s\n", folder.Safe());
    return true;
  }
  Logit("SETUP::TempFolder cannot remove %s now: %s\n", folder.Safe(), OSYS::FormatError(OSYS_LASTERROR).Safe());
  DeleteAtRestart(folder, true);
  return false;
}

void TEMPFOLDER::DeleteAtRestart(const STRING& folder, bool recursive) {
  // Post-order: each folder comes after what it holds, and goes once they are gone.
  STRINGARRAY files;
  OSYS::ListFiles(folder, "*.*", &files, recursive);
  files.Add(folder);
  for (int i = 0; i < files.Count(); i++) {
    const STRING& path = *files.GetItem(i);
    BOOL ok = MoveFileExA(path.Text(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    Logit("SETUP::TempFolder delete at restart %s ok= %d\n", path.Safe(), ok ? 1 : 0);
  }
}

bool TEMPFOLDER::Elevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    Logit("SETUP::TempFolder cannot open the process token: %s\n", OSYS::FormatError(OSYS_LASTERROR).Safe());
    return false;
  }
  DWORD elevated = 0, size = 0;
  bool known = GetTokenInformation(token, (TOKEN_INFORMATION_CLASS)kTokenElevation, &elevated, sizeof elevated, &size) != FALSE;
  CloseHandle(token);
  if (known) return elevated != 0;
  // Before Windows Vista an administrator's token has the group's rights without elevation.
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  BOOL member = FALSE;
  if (AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                               &administrators)) {
    if (!CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
    FreeSid(administrators);
  }
  return member != FALSE;
}
