#include "setup/configkeys.h"

#include <cstring>

namespace {
const int kAny = -1;  // low > high: no range
}

const CONFIGKEY kConfigKeys[] = {
    // Product
    {"AppName", CONFIGFILE_SETUP, CONFIGFORM_TEXT, 0, kAny},
    {"AppVersion", CONFIGFILE_SETUP, CONFIGFORM_TEXT, 0, kAny},
    {"IniKey", CONFIGFILE_SETUP, CONFIGFORM_TEXT, 0, kAny},
    {"InstallPath", CONFIGFILE_SETUP, CONFIGFORM_PATH, 0, kAny},
    {"CheckDll", CONFIGFILE_SETUP, CONFIGFORM_LIST, 0, kAny},
    // The uninstall record's entries for the list of installed software
    {"Publisher", CONFIGFILE_SETUP, CONFIGFORM_TEXT, 0, kAny},
    {"URLInfoAbout", CONFIGFILE_SETUP, CONFIGFORM_TEXT, 0, kAny},
    {"HelpLink", CONFIGFILE_SETUP, CONFIGFORM_TEXT, 0, kAny},
    {"URLUpdateInfo", CONFIGFILE_SETUP, CONFIGFORM_TEXT, 0, kAny},
    // Pages
    {"IdIcon", CONFIGFILE_SETUP, CONFIGFORM_NUMBER, 0, 65535},
    {"HeaderIcon", CONFIGFILE_SETUP, CONFIGFORM_PATH, 0, kAny},
    {"FinishPicture", CONFIGFILE_SETUP, CONFIGFORM_PATH, 0, kAny},
    {"FinishPicture2x", CONFIGFILE_SETUP, CONFIGFORM_PATH, 0, kAny},
    {"WelcomeMsg", CONFIGFILE_SETUP, CONFIGFORM_TEXT, 0, kAny},
    {"WelcomeWarning", CONFIGFILE_SETUP, CONFIGFORM_TEXT, 0, kAny},
    {"InstallType", CONFIGFILE_SETUP, CONFIGFORM_NUMBER, 1, 3},
    {"InstallSkipInstallType", CONFIGFILE_SETUP, CONFIGFORM_FLAG, 0, kAny},
    {"InstallLicenseAgree", CONFIGFILE_SETUP, CONFIGFORM_FLAG, 0, kAny},
    {"InstallSkipLicense", CONFIGFILE_SETUP, CONFIGFORM_FLAG, 0, kAny},
    {"InstallDirectory", CONFIGFILE_SETUP, CONFIGFORM_PATH, 0, kAny},
    {"InstallSkipInstallDir", CONFIGFILE_SETUP, CONFIGFORM_FLAG, 0, kAny},
    {"Advertise", CONFIGFILE_SETUP, CONFIGFORM_PATH, 0, kAny},
    {"InstallSkipAdvertise", CONFIGFILE_SETUP, CONFIGFORM_FLAG, 0, kAny},
    {"FinishMsg", CONFIGFILE_SETUP, CONFIGFORM_TEXT, 0, kAny},
    {"NoFinalPopup", CONFIGFILE_SETUP, CONFIGFORM_FLAG, 0, kAny},
    // Files
    {"AskOverwrite", CONFIGFILE_SETUP, CONFIGFORM_LIST, 0, kAny},
    {"ProtectedFiles", CONFIGFILE_SETUP, CONFIGFORM_LIST, 0, kAny},
    {"CopyToDest", CONFIGFILE_SETUP, CONFIGFORM_LIST, 0, kAny},
    {"DeleteAfterExtract", CONFIGFILE_SETUP, CONFIGFORM_LIST, 0, kAny},
    {"NoCopyComplete", CONFIGFILE_SETUP, CONFIGFORM_FLAG, 0, kAny},
    {"InstallSkipCopyComplete", CONFIGFILE_SETUP, CONFIGFORM_FLAG, 0, kAny},
    {"CloseApplications", CONFIGFILE_SETUP, CONFIGFORM_NUMBER, 0, 2},
    {"RestartApplications", CONFIGFILE_SETUP, CONFIGFORM_FLAG, 0, kAny},
    // Program group and shortcuts
    {"StartmenuName", CONFIGFILE_SETUP, CONFIGFORM_TEXT, 0, kAny},
    {"StartmenuOpts", CONFIGFILE_SETUP, CONFIGFORM_LIST, 0, kAny},
    {"StartmenuUninstall", CONFIGFILE_SETUP, CONFIGFORM_FLAG, 0, kAny},
    {"DesktopIcon", CONFIGFILE_SETUP, CONFIGFORM_NUMBER, 0, kAny},
    {"InstallProgramGroup", CONFIGFILE_SETUP, CONFIGFORM_NUMBER, 1, 3},
    {"InstallDesktopIcon", CONFIGFILE_SETUP, CONFIGFORM_FLAG, 0, kAny},
    {"InstallSkipStartMenu", CONFIGFILE_SETUP, CONFIGFORM_FLAG, 0, kAny},
    // File types, firewall, removal, mail
    {"FileTypes", CONFIGFILE_SETUP, CONFIGFORM_LIST, 0, kAny},
    {"AddToFirewall", CONFIGFILE_SETUP, CONFIGFORM_LIST, 0, kAny},
    {"UninstallIcon", CONFIGFILE_SETUP, CONFIGFORM_PATH, 0, kAny},
    {"UninstallEmail", CONFIGFILE_SETUP, CONFIGFORM_TEXT, 0, kAny},
    // ActiveSync
    {"ActiveSyncInstall", CONFIGFILE_SETUP, CONFIGFORM_FLAG, 0, kAny},
    // Hooks: set by setup.exe for the hook library
    {"SetupSilent", CONFIGFILE_SETUP, CONFIGFORM_NUMBER, 0, 2},
    // Read by the built-in KIV hooks only
    {"InstallKivUsageType", CONFIGFILE_SETUP, CONFIGFORM_NUMBER, 1, 5},
    {"InstallKivUsageTypeMisc", CONFIGFILE_SETUP, CONFIGFORM_NUMBER, 0, kAny},
    {"InstallSkipKivUsageType", CONFIGFILE_SETUP, CONFIGFORM_FLAG, 0, kAny},
    {"InstallKivDataFolderType", CONFIGFILE_SETUP, CONFIGFORM_NUMBER, 1, 5},
    {"InstallKivCustomDirectory", CONFIGFILE_SETUP, CONFIGFORM_PATH, 0, kAny},
    {"InstallSkipKivDataFolder", CONFIGFILE_SETUP, CONFIGFORM_FLAG, 0, kAny},
    // The advertising file
    {"Product", CONFIGFILE_ADVERT, CONFIGFORM_TEXT, 0, kAny},
    {"Url", CONFIGFILE_ADVERT, CONFIGFORM_TEXT, 0, kAny},
    {"Teaser1", CONFIGFILE_ADVERT, CONFIGFORM_TEXT, 0, kAny},
    {"Teaser2", CONFIGFILE_ADVERT, CONFIGFORM_TEXT, 0, kAny},
    {"Description", CONFIGFILE_ADVERT, CONFIGFORM_TEXT, 0, kAny},
};
const int kConfigKeyCount = (int)(sizeof kConfigKeys / sizeof kConfigKeys[0]);

const CONFIGKEY* FindConfigKey(CONFIGFILE file, const char* name, size_t length) {
  for (const CONFIGKEY& key : kConfigKeys) {
    if (key.file != file || strlen(key.name) != length) continue;
    size_t i = 0;
    for (; i < length; i++) {
      char a = name[i], b = key.name[i];
      if (a >= 'A' && a <= 'Z') a = (char)(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z') b = (char)(b - 'A' + 'a');
      if (a != b) break;
    }
    if (i == length) return &key;
  }
  return nullptr;
}

const char* const kConfigSuffixes[] = {".eng", ".ger"};
const int kConfigSuffixCount = 2;
