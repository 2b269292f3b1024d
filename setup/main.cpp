#include "setup/main.h"

#include "core/binary.h"
#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/dllinterface.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "os/registry.h"
#include "resources/strings.h"
#include "setup/exitcodes.h"
#include "setup/folderseal.h"
#include "setup/installdriver.h"
#include "setup/payloadcheck.h"
#include "setup/switches.h"
#include "setup/unattended.h"
#include "toolkit/msgbox.h"
#include "uninstall/uninstalldriver.h"

namespace {

int WINAPI SetupHookStub(int, const char*) { return 1; }

const char kVerbKey[] = "Software\\Oxlan\\";
// The longest name a registry key may have; a longer application field cannot name one.
const int kMaxKeyName = 255;

void ShowInfo(int id) {
  WINOXLAN::InfoMsgBox(nullptr, OSYS::GetStringFromResource(IDS_SETUP_CAPTION).Text(),
                       OSYS::GetStringFromResource(id).Text());
}

void ShowError(int id) {
  WINOXLAN::ErrorMsgBox(nullptr, OSYS::GetStringFromResource(IDS_SETUP_CAPTION).Text(),
                        OSYS::GetStringFromResource(id).Text());
}

// Field `index` of a verb's value; a field that is not there reads as an empty text.
STRING Field(const STRING& value, int index) { return value.Token(index, "|", TOKEN_NOTNULL); }

// Application and value name must both be given: an empty one would address the Oxlan key
// itself or a key's default value, which no verb means to touch. A leading "<" marks the
// program's special names, never a key.
bool NamesValueOfApplication(const STRING& value) {
  STRING app = Field(value, 0);
  return app.HasText() && app.StrLen <= kMaxKeyName && app.Buffer[0] != '<' &&
         Field(value, 1).HasText();
}

// Shared by both writers: opens (creating) the application's key only for a valid request.
bool WriteBinaryValue(const STRING& value, const STRING& data) {
  if (!NamesValueOfApplication(value) || data.IsNull()) return false;
  REGISTRY key(Field(value, 0).Text(), kVerbKey, 0);
  return key.Write(Field(value, 1).Text(), data.Buffer, data.StrLen);
}

void ReportWrite(bool ok, int* exitCode) {
  *exitCode = ok ? 1 : 0;
  if (ok)
    ShowInfo(IDS_VERB_REG_WRITTEN);
  else
    ShowError(IDS_VERB_REG_NOT_WRITTEN);
}

void AdminVerb(const STRING& value, int*) {
  if (!fpSetupHook) return;
  if (!fpSetupHook(SETUPHOOK_ADMIN, value.Text())) return;
  if (value == "ADDPRINTER")
    ShowInfo(IDS_VERB_PRINTER_ADDED);
  else if (value == "REMOVEPRINTER")
    ShowInfo(IDS_VERB_PRINTER_REMOVED);
}

// The text with one zero byte behind it; a missing text field gives nothing to write.
void WriteRegVerb(const STRING& value, int* exitCode) {
  STRING text = value.Token(2, "|");
  STRING data;
  if (text.Buffer) data = STRING(text.Buffer, text.StrLen + 1, 0);
  ReportWrite(WriteBinaryValue(value, data), exitCode);
}

// Only hexadecimal digits are accepted, so a mistyped field writes nothing instead of guesses.
void WriteHexRegVerb(const STRING& value, int* exitCode) {
  STRING hex = Field(value, 2);
  BINARY data;
  if (BINARY::IsHexText(hex)) data = BINARY(hex).FromHex();
  bool ok = WriteBinaryValue(value, data);
  bool quiet = Field(value, 3).ToInt() != 0;
  if (quiet)
    *exitCode = ok ? 1 : 0;
  else
    ReportWrite(ok, exitCode);
}

// An existing key only: deleting a value must not create the application's key.
void DeleteRegVerb(const STRING& value, int*) {
  if (!NamesValueOfApplication(value)) return;
  REGISTRY key(HKEY_LOCAL_MACHINE, kVerbKey, Field(value, 0).Text(), REGMODE_WRITE);
  key.DeleteValue(Field(value, 1).Text());
}

void CopyFileVerb(const STRING& value, int* exitCode) {
  bool overwrite = Field(value, 2).ToInt() != 0;
  *exitCode = FILENAME(Field(value, 0)).CopyTo(Field(value, 1), overwrite) ? 1 : 0;
}

void DeleteFileVerb(const STRING& value, int* exitCode) {
  *exitCode = FILENAME(Field(value, 0)).Remove() ? 1 : 0;
}

struct VERB {
  const char* Name;
  void (*Run)(const STRING& value, int* exitCode);
};

const VERB kVerbs[] = {
    {"ADMIN", AdminVerb},         {"WRITEREG", WriteRegVerb},   {"WRITEHEXREG", WriteHexRegVerb},
    {"DELETEREG", DeleteRegVerb}, {"COPYFILE", CopyFileVerb},   {"DELETEFILE", DeleteFileVerb},
};

}  // namespace

NEWSETUPHOOKPROC fpNewSetupHook = SETUP::NewSetupHookDummy;
SETUPHOOKPROC fpSetupHook = SetupHookStub;

int WINAPI SETUP::NewSetupHookDummy(int reason, int value, INT_PTR, INT_PTR, INT_PTR, INT_PTR p6) {
  Logit("SETUP::NewSetupHookDummy %d %d %08x\n", reason, value, (unsigned)(UINT_PTR)p6);
  return 1;
}

bool RunCommandVerb(int* exitCode) {
  for (const VERB& verb : kVerbs) {
    if (!TestArgValue(verb.Name, 0)) continue;
    verb.Run(GetArgValue(verb.Name, 0), exitCode);
    return true;
  }
  return false;
}

int AppMain(int /*argc*/, char** argv, char** /*envp*/) {
  // The folder's files are checked against their manifest before the language library, the
  // hook library or setup.cfg is touched, and stay open for reading only until the end.
  FOLDERSEAL seal;
  if (!seal.CheckProgramFolder()) return SETUPEXIT_DAMAGED;
  OXLANAPP::SetApplication(STRING(argv[0]), STRING("setup"), STRING("1.00"), nullptr);
  if (TestArg("AUTODIR")) OSYS::SetCurrentDir(FILENAME("<self>").GetPath());

  // A check of the folder for an administrator: no library of the folder is loaded.
  if (TestArg("VERIFY")) {
    int silent = UNATTENDED::SilentLevel();
    if (silent) WINOXLAN::SetSilent(silent);
    return VerifyFolder(seal);
  }

  // Only the one beside the program: the system's search would also take a "SETUPHOOK.DLL"
  // from the current directory or a folder of the PATH.
  DLLINTERFACE hookLibrary;
  hookLibrary.LoadByPath(OXLANAPP::ProgramLibraryPath("SETUPHOOK.DLL"));
  if (hookLibrary.IsLoaded()) {
    fpSetupHook = hookLibrary.GetFunctionAs<SETUPHOOKPROC>("SetupHook");
    if (!fpSetupHook) Assert(0, "fpSetupHook", "main", 75, nullptr, 0);
    fpNewSetupHook = hookLibrary.GetFunctionAs<NEWSETUPHOOKPROC>("NewSetupHook");
  }

  SWITCHES::LogUnknown();
  int exitCode = 0;
  if (!RunCommandVerb(&exitCode) && !TestArgValue("ORDER", 0)) {
    int silent = UNATTENDED::SilentLevel();
    if (silent) {
      WINOXLAN::SetSilent(silent);
      // An assertion's question would wait for an answer that never comes: logged only.
      gNoAssert = true;
    }
    if (TestArgValue("REMOVE", 0))
      exitCode = Uninstall(argv[0]);
    else
      exitCode = SETUP::Install();
  }

  // No pointer into the released library may remain.
  if (hookLibrary.IsLoaded()) {
    hookLibrary.Unload();
    fpSetupHook = nullptr;
    fpNewSetupHook = nullptr;
  }
  return exitCode;
}
