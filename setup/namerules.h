// NAMERULES: the one set of checks that a name taken from setup.cfg or from an uninstall record
// passes before it becomes a path or a registry key, at installation and at removal alike.
// Plain text rules without system calls; folders are compared as the caller gives them.
#pragma once

#include "core/stringarray.h"
#include "core/strings.h"

namespace NAMERULES {

// A file-type extension: "." followed by at least one character that is no path separator,
// drive colon, wildcard, quote or control character; never one of the system's own keys.
bool IsExtension(const STRING& name);
// A file-type class: not empty, no separator, wildcard or control character, not beginning
// with "." (an extension's key) and not one of the system's own keys.
bool IsClassName(const STRING& name);
// A key below the classes root that belongs to the system (CLSID, *, txtfile, .exe, ...).
bool IsSystemKey(const STRING& name);

// A relative name that stays inside its folder: no absolute path, drive, device name, empty,
// "." or ".." component, wildcard or control character; sub-folders with "\" or "/".
bool IsInsideName(const STRING& name);
// folder + "\" + name with every "/" turned into "\"; a null STRING when the name is not inside.
// No shell strings are expanded, so the result cannot leave the folder.
STRING JoinInside(const STRING& folder, const STRING& name);

// An absolute folder in plain form: "X:\" with valid components, or "\\server\share\..."; no
// empty, "." or ".." component. Trailing separators are ignored.
bool IsAbsoluteFolder(const STRING& path);
// A drive root ("C:\", "C:") or a share root ("\\server\share").
bool IsDriveRoot(const STRING& path);
// `path` is `folder` or lies below it (case ignored, "/" as "\", trailing separators ignored).
bool IsSameOrBelow(const STRING& path, const STRING& folder);
// `path` lies below `folder`, and is not `folder` itself.
bool IsBelow(const STRING& path, const STRING& folder);

// A folder that can be a product's own: absolute, not a drive root, not one of `windows` or
// below one, and neither one of `shellFolders` nor above one. Lists as the caller made them
// comparable (long names, no trailing separator).
bool IsProductFolder(const STRING& path, const STRINGARRAY& windows, const STRINGARRAY& shellFolders);
// A program group: an absolute folder below one of the start menu's `programFolders`, never one
// of them itself.
bool IsGroupFolder(const STRING& path, const STRINGARRAY& programFolders);

}  // namespace NAMERULES
