// Helpers shared by the install pages (welcome, licence, directory, advertising, finish): the
// decisions they take as plain functions over texts, and the fonts and bitmaps they dress up.
#pragma once

#include <windows.h>

#include "core/strings.h"

// The install type that an installed version presets against the version being installed:
// "2" when the installed one is lower as case-insensitive text, "1" when equal, null when higher.
STRING PresetInstallType(const STRING& installedVersion, const STRING& appVersion);

// The text of the welcome message up to its first line break (CR or LF).
STRING FirstLineOf(const STRING& text);

// The nation (GEOCLASS_NATION) of the user; 0 when the system cannot tell. Tests replace the
// query, since the system's answer is fixed where they run; null restores the system's one.
typedef int (*NATIONQUERY)();
void SetNationQuery(NATIONQUERY query);
int UserNation();
// The licence language: `stringCode` (49 German, 12 French, other English) unless the nation is
// Germany, Switzerland or Austria, which choose German (49).
int LicenseLanguage(int stringCode, int nation);
// The licence file of a language: "LIZENZ.TXT", "LICENSEFR.TXT" or "LICENSE.TXT".
const char* LicenseFileName(int language);
// The built-in agreement (German for 49, English otherwise), with "$PROGRAM" in it.
const char* BuiltInLicense(int language);
// "$PROGRAM" replaced by `program`, every line break made CR LF.
STRING PrepareLicenseText(STRING text, const STRING& program);
// The licence text for the current directory's files and the user's language, prepared.
STRING LoadLicenseText(int language, const STRING& program);

// The install directory as the directory page leaves it: without a trailing backslash, and
// below the root named `appName` when it is shorter than 5 characters.
STRING FinalInstallDir(const STRING& directory, const STRING& appName);
// The folder of a program's full path, without a trailing backslash.
STRING FolderOf(const STRING& path);

// The text of control `id` of `dialog` (empty when it has none), and the same with `from`
// replaced by `to`.
STRING ControlText(HWND dialog, int id);
STRING ControlTextReplaced(HWND dialog, int id, const char* from, const STRING& to);
// An Arial font of `points` given to `control`; the caller deletes it.
HFONT SetArialFont(HWND control, int points, bool bold);
// Bitmap `id` of `module` with every colour-table entry `from` replaced by `to` (palette
// bitmaps only; others come back unchanged). Null when the resource is missing.
HBITMAP LoadMappedBitmap(HMODULE module, int id, COLORREF from, COLORREF to);
// The same from a .bmp file. Null when it cannot be read or is no bitmap.
HBITMAP LoadMappedBitmapFile(const STRING& file, COLORREF from, COLORREF to);
