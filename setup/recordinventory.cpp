#include "setup/recordinventory.h"

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/registry.h"
#include "setup/namerules.h"
#include "setup/setupconfig.h"
#include "setup/uninstallrecord.h"

namespace {

// The number at `*p`, moving `p` past its digits.
DWORD Number(const char*& p) {
  unsigned long long n = 0;
  for (; *p >= '0' && *p <= '9'; p++)
    if (n < 0xFFFFFFFFull) n = n * 10 + (unsigned)(*p - '0');
  return n > 0xFFFFFFFFull ? 0xFFFFFFFFu : (DWORD)n;
}

// A configuration text written when set, removed when not: an earlier installation's link
// must not outlive the configuration that dropped it.
void WriteOrRemove(REGISTRY& record, const char* name, const STRING& text) {
  if (text.HasText())
    record.Write(name, text.Buffer);
  else
    record.DeleteValue(name);
}

}  // namespace

STRING RECORDINVENTORY::DisplayName(HASH& config) {
  STRING name = ConfigText(config, "StartmenuName");
  return name.HasText() ? name : ConfigDefault(config, "AppName", "");
}

bool RECORDINVENTORY::ParseVersion(const STRING& version, DWORD* major, DWORD* minor) {
  *major = *minor = 0;
  const char* p = version.Safe();
  while (*p == ' ' || *p == '\t') p++;
  if (*p < '0' || *p > '9') return false;
  *major = Number(p);
  if (*p == '.' && p[1] >= '0' && p[1] <= '9') {
    p++;
    *minor = Number(p);
  }
  return true;
}

DWORD RECORDINVENTORY::LanguageId(int locale) {
  int primary = locale == 7 || locale == 12 || locale == 14 ? locale : 9;
  return MAKELANGID(primary, SUBLANG_DEFAULT);
}

DWORD RECORDINVENTORY::EstimatedSizeKB(const STRING& folder, const STRING& names) {
  unsigned long long bytes = 0;
  STRING name;
  for (int i = 0; !(name = names.Token(i, "|")).IsNull(); i++) {
    if (name.IsEmpty()) continue;
    STRING path = NAMERULES::JoinInside(folder, name);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.IsNull() || !GetFileAttributesExA(path.Text(), GetFileExInfoStandard, &data)) continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    bytes += ((unsigned long long)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  }
  unsigned long long kb = (bytes + 1023) / 1024;
  return kb > 0xFFFFFFFFull ? 0xFFFFFFFFu : (DWORD)kb;
}

void RECORDINVENTORY::Write(REGISTRY& record, const STRING& installedFiles) {
  STRING iniKey = ConfigText(gSetupConfig, "IniKey");
  record.Write("QuietUninstallString", (UninstallCommand(gInstallDir, iniKey) || " /VERYSILENT").Buffer);
  record.Write("InstallLocation", (gInstallDir || "").Buffer);
  SYSTEMTIME today;
  GetLocalTime(&today);
  STRING date;
  date.Format("%04u%02u%02u", (unsigned)today.wYear, (unsigned)today.wMonth, (unsigned)today.wDay);
  record.Write("InstallDate", date.Buffer);
  STRING files = (installedFiles || "") || "|" || ConfigDefault(gSetupConfig, "CopyToDest", "");
  DWORD sizeKB = EstimatedSizeKB(gInstallDir, files);
  record.Write("EstimatedSize", sizeKB);
  record.Write("NoModify", (DWORD)1);
  record.Write("NoRepair", (DWORD)1);
  DWORD major = 0, minor = 0;
  ParseVersion(ConfigText(gSetupConfig, "AppVersion"), &major, &minor);
  record.Write("VersionMajor", major);
  record.Write("VersionMinor", minor);
  record.Write("Language", LanguageId(gLocale));
  WriteOrRemove(record, "HelpLink", ConfigText(gSetupConfig, "HelpLink"));
  WriteOrRemove(record, "URLUpdateInfo", ConfigText(gSetupConfig, "URLUpdateInfo"));
  Logit("SETUP::WriteUninstallRecord inventory values: %lu KB, version %lu.%lu, language %lu\n",
        (unsigned long)sizeKB, (unsigned long)major,
        (unsigned long)minor, (unsigned long)LanguageId(gLocale));
}
