// The crash safety net: the requested dump level, the unhandled-exception filter that writes a
// compressed minidump to the desktop and opens the crash-report page, and the test report.
#include <windows.h>
#include <dbghelp.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/osys.h"
#include "toolkit/msgbox.h"

int gCrashLevel = 0;

namespace {
// The maker's web server that takes the uploaded dumps.
const char* const kCrashReportHost = "http://www.oxlan.com";
const SIZE_T kCrashReserveSize = 0x10000;

void* gCrashReserve = nullptr;
bool gDebuggerChecked = false;
bool gUnderDebugger = false;

struct DUMPKIND {
  const char* Name;
  int Type;
};
// By crash level modulo 5.
const DUMPKIND kDumpKinds[5] = {
    {"TINY", 0x000}, {"MINI", 0x150}, {"OXLAN", 0x155}, {"MIDI", 0x325}, {"MAXI", 0x126}};

typedef BOOL(WINAPI* MINIDUMPWRITEDUMP)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                        PMINIDUMP_EXCEPTION_INFORMATION,
                                        PMINIDUMP_USER_STREAM_INFORMATION,
                                        PMINIDUMP_CALLBACK_INFORMATION);

bool FileExists(const STRING& path) { return GetFileAttributesA(path.Safe()) != INVALID_FILE_ATTRIBUTES; }

// A query value may only carry unreserved characters; user names may hold anything.
STRING UrlEncode(const STRING& text) {
  STRING out("");
  for (int i = 0; i < text.StrLen; i++) {
    unsigned char c = (unsigned char)text.Buffer[i];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~')
      out.Append((char)c);
    else
      out.AppendFormat("%%%02X", c);
  }
  return out;
}

// Compresses `from` into the gzip file `to`; true only when every byte went in and it closed well.
bool GzipFile(const STRING& from, const STRING& to) {
  FILE* in = fopen(from.Safe(), "rb");
  if (!in) return false;
  gzFile out = gzopen(to.Safe(), "wb");
  if (!out) {
    fclose(in);
    return false;
  }
  char block[4096];
  bool ok = true;
  size_t n;
  while (ok && (n = fread(block, 1, sizeof block, in)) > 0) ok = gzwrite(out, block, (unsigned)n) == (int)n;
  if (ferror(in)) ok = false;
  fclose(in);
  if (gzclose(out) != Z_OK) ok = false;
  return ok;
}

// The dump offer shared by a real crash (`ending`) and the hot-key test report.
LONG WriteReport(EXCEPTION_POINTERS* info, bool ending) {
  Logit("OXLANAPP::WriteDumpToFileHandler entered\n");
  if (ending) OXLANAPP::ReleaseCrashReserve();
  LONG result = EXCEPTION_EXECUTE_HANDLER;
  STRING folder = OSYS::GetSystemPath(8);
  STRING user = OSYS::GetUserName();
  user.Replace(" ", "_");
  const DUMPKIND& kind = kDumpKinds[(gCrashLevel % 5 + 5) % 5];

  // From the system folder only: a "dbghelp.dll" beside the program must not run here.
  STRING dbghelpPath = OXLANAPP::SystemLibraryPath("dbghelp.dll");
  HMODULE dbghelp = dbghelpPath.HasText() ? LoadLibraryA(dbghelpPath.Text()) : nullptr;
  MINIDUMPWRITEDUMP writeDump =
      dbghelp ? (MINIDUMPWRITEDUMP)(void*)GetProcAddress(dbghelp, "MiniDumpWriteDump") : nullptr;
  if (!dbghelp || !writeDump) {
    Logit("OXLANAPP::WriteDumpToFileHandler failed to load dll or proc address (%08x/%08x)\n",
          (unsigned)(UINT_PTR)dbghelp, (unsigned)(UINT_PTR)writeDump);
    result = EXCEPTION_CONTINUE_SEARCH;
  } else {
    STRING base = gAppName || gAppVersion;
    base.Replace(".", "");
    base.ToUpper();
    bool openPage = true;
    if (folder.IsEmpty()) {
      folder = gProgramDir;
      openPage = false;
    }
    if (folder.StrLen > 0 && folder.Buffer[folder.StrLen - 1] == '\\') folder.Truncate(folder.StrLen - 1);
    STRING name, path;
    for (int n = 0; n < 100; n++) {
      name.Format("OxLan.CrashInfo.%s.%s", base.Safe(), user.Safe());
      if (n > 0) name.AppendFormat("%d", n);
      name.AppendFormat(".%s.dmp", kind.Name);
      path = folder || "\\" || name;
      if (!FileExists(path) && !FileExists(path || ".gz")) break;
    }
    STRING prompt;
    if (OXLANAPP::IsGerman())
      prompt.Format(
          "Das Programm %s hat einen Fehler verursacht und muss beendet werden.\n\nSie k\xF6nnen eine "
          "Datei mit Crash-Informationen erzeugen und diese dann\nper Web-Upload oder Email an OxLan "
          "senden.\n\n Filename: %s\n (im Ordner '%s')\n\nWollen Sie die Crash-Informationen erzeugen "
          "und an OxLan senden(zum Upload \xF6" "ffnet sich ein Web-Formular)?",
          base.Safe(), name.Safe(), folder.Safe());
    else
      prompt.Format(
          "The program %s has encountered an error and will be terminated.\n\nYou can choose to "
          "create a file containing crash-debugging information,\nwhich you can then upload or email "
          "to OxLan.\n\n Filename: %s\n (in folder '%s')\n\nDo you now want to create and send the "
          "crash-information (a web browser will open with an upload form to send the file)?",
          base.Safe(), name.Safe(), folder.Safe());
    if (WINOXLAN::YesNoMsgBox(nullptr, gAppName.Safe(), prompt.Safe())) {
      HANDLE file = CreateFileA(path.Safe(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file != INVALID_HANDLE_VALUE) {
        MINIDUMP_EXCEPTION_INFORMATION exception;
        exception.ThreadId = GetCurrentThreadId();
        exception.ExceptionPointers = info;
        exception.ClientPointers = FALSE;
        writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, (MINIDUMP_TYPE)kind.Type,
                  info ? &exception : nullptr, nullptr, nullptr);
        CloseHandle(file);
        // A failed compression keeps the plain dump: it is still worth sending.
        if (GzipFile(path, path || ".gz")) DeleteFileA(path.Safe());
        Logit("OXLANAPP::WriteDumpToFileHandler dump file written (%s)\n", path.Safe());
        if (openPage) {
          STRING url = STRING(kCrashReportHost) || "/common/crashreport.php?filename=" || UrlEncode(name);
          if (OXLANAPP::IsGerman()) url.Append("&html=htm");
          OSYS::ShellOpen(url, nullptr);
        }
      }
    }
  }
  if (dbghelp) FreeLibrary(dbghelp);
  Logit("OXLANAPP::WriteDumpToFileHandler finished\n");
  if (ending) LogitOption("/LOGITCLOSE");
  return result;
}
}  // namespace

void OXLANAPP::InstallCrashHandler(int level) {
  if (!gDebuggerChecked) {
    gDebuggerChecked = true;
    gUnderDebugger = IsDebuggerPresent() != FALSE;
    if (gUnderDebugger) LogitAt(14, "Not setting crash logger ExceptionHandler when debugging\n");
  }
  if (level > gCrashLevel) gCrashLevel = level;
  if (gUnderDebugger || gCrashLevel == 0) return;
  if (!gCrashReserve) gCrashReserve = malloc(kCrashReserveSize);
  SetUnhandledExceptionFilter(WriteDumpToFileHandler);
  gCrashFilterInstalled = true;
}

void OXLANAPP::ReleaseCrashReserve() {
  free(gCrashReserve);
  gCrashReserve = nullptr;
}

LONG WINAPI OXLANAPP::WriteDumpToFileHandler(EXCEPTION_POINTERS* info) { return WriteReport(info, true); }

void OXLANAPP::TestCrashReport() { WriteReport(nullptr, false); }
