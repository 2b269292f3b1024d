#include "hooks/kivhookcommon.h"
#include "hooks/kivsetuphooks.h"
#include "hooks/kivtakeover.h"
#include "os/registry.h"
#include "resources/strings.h"

namespace {

const KIVPRODUCT kKiv5 = {
    "KIV5", "kivsetuphook5", 187, 211, IDS_KIV5_DIRECTORY_HINT,
    {"Userfiles", "Benutzerdateien"}, {"KIV Files", "KIV Dateien"},
    {{KIVFOLDER_OWNNAME, "%USERPROFILE%", false, true},
     {KIVFOLDER_FIXED, "%APPDATA%\\KIV", false, true},
     {KIVFOLDER_SUBNAME, nullptr, false, true},
     {KIVFOLDER_FIXED, "%ALLUSERPROFILE%", true, true},
     {KIVFOLDER_CUSTOM, nullptr, false, false}},
    {IDS_KIV5_FOLDER_LABEL1, IDS_KIV5_FOLDER_LABEL2, IDS_KIV5_FOLDER_LABEL3,
     IDS_KIV5_FOLDER_LABEL4, IDS_KIV5_FOLDER_LABEL5},
    {{"KIV4", false}, {"KIV", true}, {nullptr, false}}, 2,
    false, false, true};

// Only a KIV4 is taken over; its folder needs both "Script" and "Options".
class KIV5HOOK : public KIVHOOK {
 public:
  KIV5HOOK();

 protected:
  void FindPrevious() override {
    REGISTRY kiv4(HKEY_CURRENT_USER, "Software\\OxLan", "KIV4", REGMODE_READ);
    if (kiv4.IsOpen() && !kiv4.ReadText("HomePath", HomePath)) HomePath = "";
    if (HomePath.IsEmpty()) {
      REGISTRY kiv5(HKEY_CURRENT_USER, "Software\\OxLan", "KIV5", REGMODE_READ);
      if (kiv5.IsOpen() && !kiv5.ReadText("%KIV%", HomePath)) HomePath = "";
    }
  }

  int TakeOver(HWND frame, const STRING& dataFolder) override {
    static const char* const kFolders[] = {"Script", "Options"};
    int answer = IsOtherKivFolder(HomePath, kFolders, 2) ? SETUP::AskTakeOver(frame, HomePath) : 0;
    SETUP::TakeOverKiv5(dataFolder, answer, HomePath);
    return answer;
  }
};

int UsageStep(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  return SETUP::Kiv5Hook().UsagePage(frame, page);
}
int DataFolderStep(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  return SETUP::Kiv5Hook().DataFolderPage(frame, page);
}

KIV5HOOK::KIV5HOOK() : KIVHOOK(kKiv5, UsageStep, DataFolderStep) {}

}  // namespace

KIVHOOK& SETUP::Kiv5Hook() {
  static KIV5HOOK hook;
  return hook;
}

// The hook of KIV from 4.8 to before 5.6: KIV6's pages and records with its own folders.
int WINAPI SETUP::NewSetupHookKIV5(int reason, int value, INT_PTR p3, INT_PTR p4, INT_PTR p5,
                                   INT_PTR p6) {
  return Kiv5Hook().Call(reason, value, p3, p4, p5, p6);
}
