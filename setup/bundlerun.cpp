#include "setup/bundlerun.h"

#include <windows.h>

#include <string>
#include <vector>

#include "archive/ziparchive.h"
#include "archive/zipbundle.h"
#include "archive/zipextract.h"
#include "archive/zipresult.h"
#include "archive/zipsource.h"
#include "archive/ziptarget_win32.h"
#include "archive/zipverify.h"
#include "frame/argsplit.h"
#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "setup/exitcodes.h"
#include "setup/tempfolder.h"
#include "setup/unattended.h"
#include "toolkit/msgbox.h"

namespace {

// The folder below TEMP that one bundle unpacks into: this prefix and a random number.
const char kFolderPrefix[] = "OxLanSetup-";
const char kProgram[] = "setup.exe";

// The bundle has no language library beside it: its few texts are its own, as the frame's
// emergency texts are.
const char kCaption[] = "Setup";
const char* const kDamaged[2] = {
    "This setup file is damaged (%s).\n\nNothing was installed or changed. Please obtain the setup again.",
    "Diese Setup-Datei ist besch\xe4" "digt (%s).\n\nEs wurde nichts installiert oder ge\xe4" "ndert. Bitte "
    "beschaffen Sie das Setup erneut."};
const char* const kNotUnpacked[2] = {
    "The setup cannot be unpacked into the TEMP folder (%s).\n\nNothing was installed or changed.",
    "Das Setup kann nicht in den TEMP-Ordner entpackt werden (%s).\n\nEs wurde nichts installiert oder "
    "ge\xe4" "ndert."};

// German when asked for with /LANG:GER, or the user's language without /LANG.
bool German() {
  if (TestArgValue("LANG", 0)) return GetArgValue("LANG", 0) == "GER";
  return PRIMARYLANGID(LANGIDFROMLCID(GetThreadLocale())) == LANG_GERMAN;
}

// One box, or in a silent run one log line; the exit code of the run.
int Refuse(const char* const texts[2], const std::string& reason, int exitCode) {
  STRING text;
  text.Format(texts[German() ? 1 : 0], reason.c_str());
  Logit("SETUP::Bundle refused: %s (exit code %d)\n", text.Safe(), exitCode);
  WINOXLAN::ErrorMsgBox(nullptr, kCaption, text.Text());
  return exitCode;
}

bool IsAbsolute(const STRING& path) {
  const char* p = path.Safe();
  return (p[0] && p[1] == ':' && (p[2] == '\\' || p[2] == '/')) || (p[0] == '\\' && p[1] == '\\');
}

// A switch that names the log's file; the bundle hands the unpacked setup its own instead.
bool NamesLogFile(const char* arg) {
  if (arg[0] != '/' && arg[0] != '-') return false;
  for (const char* name : {"LOGITKEEP", "LOGITHARD", "LOGIT"}) {
    size_t n = strlen(name);
    if (_strnicmp(arg + 1, name, n) == 0 && (!arg[n + 1] || arg[n + 1] == ':' || arg[n + 1] == '='))
      return true;
  }
  return false;
}

// The unpacked setup's arguments: this run's, with the log continued in this run's log file.
STRING ChildArguments(const std::vector<std::string>& args, const STRING& logFile) {
  std::string line;
  if (logFile.HasText()) line = ARGSPLIT::Quote(std::string("/LOGITKEEP:") + logFile.Safe());
  for (const std::string& arg : args) {
    if (logFile.HasText() && NamesLogFile(arg.c_str())) continue;
    if (!line.empty()) line += ' ';
    line += ARGSPLIT::Quote(arg);
  }
  return STRING(line.c_str());
}

// Every entry of the archive below `folder`; the reader's words for the first failure.
bool Unpack(ZIPARCHIVE& archive, const STRING& folder, std::string* why) {
  ZIPWIN32TARGET target;
  target.printListing = false;
  ZIPEXTRACTOR extractor(archive, target);
  if (extractor.SetDestination(folder.Safe()) != ZIP_OK) {
    *why = "the folder cannot be used";
    return false;
  }
  for (size_t i = 0; i < archive.Count(); i++) {
    if (extractor.ExtractEntry(i) != ZIP_OK) {
      *why = archive.Entry(i).name + " cannot be written";
      return false;
    }
  }
  return true;
}

// The arguments after the program, as the frame splits them.
std::vector<std::string> SplitArguments() {
  STRING commandLine(GetCommandLineA());
  commandLine.MakeNotNull();
  std::vector<char*> slots(commandLine.StrLen + 2);
  int count = ARGSPLIT::Split(commandLine.Buffer, true, slots.data(), (int)slots.size() - 1);
  std::vector<std::string> args;
  for (int i = 1; i < count; i++) args.push_back(slots[i]);
  return args;
}

}  // namespace

bool BUNDLERUN::Run(int* exitCode) {
  STRING self = OSYS::GetModuleName();
  std::vector<std::string> args;
  STRING startDir, folder;
  {
    // Open only while it is checked and unpacked.
    ZIPFILESOURCE source;
    if (self.IsEmpty() || !source.Open(self.Safe())) return false;
    ZIPARCHIVE archive;
    std::string why;
    ZIPBUNDLE::KIND kind = ZIPBUNDLE::Examine(source, archive, &why);
    if (kind != ZIPBUNDLE::BUNDLE && kind != ZIPBUNDLE::DAMAGED) return false;

    // From here on this process is the bundle's: nothing planted beside it is loaded.
    OXLANAPP::RestrictLibrarySearch();
    startDir = OSYS::GetCurrentDir();
    // Relative log names mean the program's folder, as for a setup run from a folder.
    OSYS::SetCurrentDir(FILENAME(self).GetPath());
    args = SplitArguments();
    gArgs.DeleteAll();
    gArgs.Add(self);
    for (const std::string& arg : args) {
      LogitOption(arg.c_str());
      gArgs.Add(STRING(arg.c_str()));
    }
    int silent = UNATTENDED::SilentLevel();
    if (silent) WINOXLAN::SetSilent(silent);
    Logit("SETUP::Bundle %s carries its distribution folder\n", self.Safe());

    // The whole archive is decoded before anything is written: a damaged download changes nothing.
    if (kind == ZIPBUNDLE::BUNDLE) {
      std::vector<ZIPFAULT> faults = ZipVerify(archive);
      if (!faults.empty()) {
        why = archive.Entry(faults[0].index).name + ": " + faults[0].reason;
        kind = ZIPBUNDLE::DAMAGED;
      }
    }
    if (kind == ZIPBUNDLE::DAMAGED) {
      *exitCode = Refuse(kDamaged, why, SETUPEXIT_DAMAGED);
      return true;
    }
    Logit("SETUP::Bundle %u files checked\n", (unsigned)archive.Count());

    // Run elevated, the unpacked files may be changed by SYSTEM and Administrators only.
    STRING temp = TEMPFOLDER::Path();
    if (temp.HasText()) folder = TEMPFOLDER::MakeNew(temp, kFolderPrefix, TEMPFOLDER::Elevated());
    if (folder.IsNull()) {
      *exitCode = Refuse(kNotUnpacked, temp.HasText() ? "no folder can be made there" : "TEMP is not set",
                         SETUPEXIT_NOSTART);
      return true;
    }
    if (!Unpack(archive, folder, &why)) {
      TEMPFOLDER::Remove(folder);
      *exitCode = Refuse(kNotUnpacked, why, SETUPEXIT_NOSTART);
      return true;
    }
  }

  STRING logFile = LogitFileName();
  if (logFile.HasText() && !IsAbsolute(logFile)) logFile = FILENAME(FILENAME(self).GetPath(), logFile);
  STRING arguments = ChildArguments(args, logFile);
  Logit("SETUP::Bundle starting the setup in %s: %s\n", folder.Safe(), arguments.Safe());
  // One process at a time writes the log: the unpacked setup continues it while this one waits.
  if (logFile.HasText()) LogitOption("/LOGITCLOSE");
  int code = SP_NOEXITCODE;
  bool started = OSYS::StartProgram(FILENAME(folder, kProgram), arguments, startDir, STRING(), SP_SYNC, nullptr, &code);
  if (logFile.HasText()) LogitOption(("/LOGITKEEP:" || logFile).Text());
  if (!started) {
    TEMPFOLDER::Remove(folder);
    *exitCode = Refuse(kNotUnpacked, "the unpacked setup.exe does not start", SETUPEXIT_NOSTART);
    return true;
  }
  // A setup whose end cannot be told may have changed part of the machine.
  *exitCode = code == SP_NOEXITCODE ? SETUPEXIT_PARTIAL : code;
  Logit("SETUP::Bundle the unpacked setup ended with exit code %d\n", *exitCode);
  TEMPFOLDER::Remove(folder);
  LogitOption("/LOGITCLOSE");
  return true;
}
