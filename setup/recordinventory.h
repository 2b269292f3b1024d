// The values of the uninstall record that package managers, deployment tools and software
// inventories read (quiet removal, location, date, size, version numbers, language, links).
#pragma once

#include <windows.h>

#include "core/hash.h"
#include "core/strings.h"

class REGISTRY;

namespace RECORDINVENTORY {
// StartmenuName, else AppName: the software list hides an entry without a display name.
STRING DisplayName(HASH& config);
// The major and minor number of a version text ("5.6.1" gives 5 and 6, "2" gives 2 and 0);
// false, with 0 and 0, when it does not begin with a digit.
bool ParseVersion(const STRING& version, DWORD* major, DWORD* minor);
// The language id of the wizard's language (gLocale, English for any other).
DWORD LanguageId(int locale);
// The size in KB, rounded up, of the files named in the "|"-list `names` below `folder`; names
// that lead outside the folder or name no file count nothing.
DWORD EstimatedSizeKB(const STRING& folder, const STRING& names);
// Writes these values afresh from gSetupConfig, gInstallDir and gLocale; a link the
// configuration does not give is removed, so no earlier installation's value stays.
void Write(REGISTRY& record, const STRING& installedFiles);
}  // namespace RECORDINVENTORY
