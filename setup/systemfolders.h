// SYSTEMFOLDERS: this machine's Windows folders and shell folders in comparable form, against
// which a folder is checked before the setup installs into it or deletes it as a whole.
#pragma once

#include "core/stringarray.h"
#include "core/strings.h"

class SYSTEMFOLDERS {
 public:
  // Reads the folders once; they do not change during a run.
  SYSTEMFOLDERS();
  SYSTEMFOLDERS(const SYSTEMFOLDERS&) = delete;
  SYSTEMFOLDERS& operator=(const SYSTEMFOLDERS&) = delete;

  // The path with "\" separators, no trailing separator and the long names of the part of it
  // that exists, so that "C:\PROGRA~1\" compares equal to "C:\Program Files"; resolved first.
  static STRING Comparable(const STRING& path);
  // The folder Windows opens for `path`: the "\\?\" and "\\.\" prefixes and this machine's
  // administrative shares ("\\localhost\C$\x") turned into the drive path, the full path made,
  // and each name's trailing dots and blanks removed ("C:\Windows." is "C:\Windows").
  static STRING Resolved(const STRING& path);
  // A host name by which this machine reaches itself: localhost, the loopback addresses, its
  // computer and DNS names.
  static bool IsLocalHost(const STRING& host);
  // A folder that can be a product's own (NAMERULES::IsProductFolder against this machine).
  bool IsProductFolder(const STRING& path) const;
  // A folder below the user's or the common start-menu programs folder (a program group).
  bool IsGroupFolder(const STRING& path) const;

  // The Windows folder and the system folders: nothing at or below them is a product's.
  STRINGARRAY Windows;
  // Program files, the profiles and their known folders, the start menu, TEMP, ...: neither
  // these nor a folder above one of them is a product's.
  STRINGARRAY Shell;
  // The start menu's programs folders of the user and of all users.
  STRINGARRAY Programs;
};
