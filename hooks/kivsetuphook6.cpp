#include "hooks/kivhookcommon.h"
#include "hooks/kivsetuphooks.h"
#include "hooks/kivtakeover.h"
#include "resources/strings.h"
#include "os/osysfile.h"
#include "os/registry.h"

namespace {

const KIVPRODUCT kKiv6 = {
    "KIV6", "kivsetuphook6", 246, 270, IDS_KIV6_DIRECTORY_HINT,
    {"Userfiles", "Benutzerdateien"}, {"KIV6 Files", "KIV6 Dateien"},
    {{KIVFOLDER_OWNNAME, "%USERPROFILE%", false, true},
     {KIVFOLDER_SUBNAME, nullptr, false, true},
     {KIVFOLDER_FIXED, "%ALLUSERPROFILE%\\KIV6", true, true},
     {KIVFOLDER_CUSTOM, nullptr, false, true},
     {KIVFOLDER_FIXED, "%APPDATA%\\KIV6", false, false}},
    {0, 0, 0, 0, 0},
    {{"KIV5", false}, {"KIV4", true}, {"KIV", true}}, 3,
    true, true, false};

// KIV5, KIV4 and the old KIV3 ("Kiv-A-Tel " ends with a blank), the newest first.
class KIV6HOOK : public KIVHOOK {
 public:
  KIV6HOOK();

 protected:
  void FindPrevious() override {
    REGISTRY kiv5(HKEY_CURRENT_USER, "Software\\OxLan", "KIV5", REGMODE_READ);
    if (kiv5.IsOpen()) {
      if (!kiv5.ReadText("%KIV%", HomePath))
        HomePath = "";
      else if (!kiv5.ReadText("%KIVFILES%", WorkPath))
        HomePath = "";
      else
        OldVersion = "V5";
    }
    if (HomePath.IsEmpty()) {
      REGISTRY kiv4(HKEY_CURRENT_USER, "Software\\OxLan", "KIV4", REGMODE_READ);
      if (kiv4.IsOpen()) {
        if (!kiv4.ReadText("HomePath", HomePath))
          HomePath = "";
        else if (kiv4.ReadText("WorkPath", WorkPath))
          OldVersion = "V4";
        else
          WorkPath = HomePath;
      }
    }
    if (HomePath.IsEmpty()) {
      REGISTRY kiv3(HKEY_CURRENT_USER, "Software", "Kiv-A-Tel ", REGMODE_READ);
      if (kiv3.IsOpen()) {
        if (kiv3.ReadText("HomePath", HomePath))
          OldVersion = "V3";
        else
          HomePath = "";
      }
    }
  }

  int TakeOver(HWND frame, const STRING& dataFolder) override {
    static const char* const kOptions[] = {"Options"};
    int answer = 0;
    if (HomePath.HasText()) {
      bool v34 = OldVersion == "V3" || OldVersion == "V4";
      const STRING& folder = v34 ? HomePath : WorkPath;
      if ((v34 || OldVersion == "V5") && IsOtherKivFolder(folder, kOptions, 1))
        answer = SETUP::AskTakeOver(frame, HomePath);
    }
    SETUP::TakeOverKiv6(dataFolder, answer, HomePath, WorkPath, OldVersion);
    return answer;
  }
};

int UsageStep(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  return SETUP::Kiv6Hook().UsagePage(frame, page);
}
int DataFolderStep(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  return SETUP::Kiv6Hook().DataFolderPage(frame, page);
}

KIV6HOOK::KIV6HOOK() : KIVHOOK(kKiv6, UsageStep, DataFolderStep) {}

}  // namespace

KIVHOOK& SETUP::Kiv6Hook() {
  static KIV6HOOK hook;
  return hook;
}

// The hook of KIV from 5.6 on.
int WINAPI SETUP::NewSetupHookKIV6(int reason, int value, INT_PTR p3, INT_PTR p4, INT_PTR p5,
                                   INT_PTR p6) {
  return Kiv6Hook().Call(reason, value, p3, p4, p5, p6);
}
