#include "setup/journalfolder.h"

#include <windows.h>
#include <sddl.h>

#include "frame/oxlan.h"
#include "os/osys.h"

const char JOURNALFOLDER::kAccessList[] = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

namespace {

// Rights that change a folder, what it holds, or who may do so.
const DWORD kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD |
                           FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                           GENERIC_ALL | MAXIMUM_ALLOWED;

STRING SidText(PSID sid) {
  char* text = nullptr;
  if (!sid || !ConvertSidToStringSidA(sid, &text)) return STRING("<unreadable SID>");
  STRING result(text);
  LocalFree(text);
  return result;
}

// SYSTEM and Administrators; CREATOR OWNER stands for whoever creates an entry inside, which is
// this program when it writes there.
bool Trusted(const STRING& sid, bool creatorToo) {
  return sid == "S-1-5-18" || sid == "S-1-5-32-544" || (creatorToo && sid == "S-1-3-0");
}

bool SystemQuery(const STRING& folder, unsigned long* attributes, std::string* descriptor) {
  DWORD listed = GetFileAttributesA(folder.Safe());
  if (listed == INVALID_FILE_ATTRIBUTES) return false;
  HANDLE handle = CreateFileA(folder.Safe(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    Logit("SETUP::JournalFolder cannot open %s (error %lu)\n", folder.Safe(), GetLastError());
    *attributes = listed;
    descriptor->clear();
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info;
  // A link shows as one either to the name or to the handle, depending on the system.
  *attributes = listed | (GetFileInformationByHandle(handle, &info) ? info.dwFileAttributes : 0);
  DWORD needed = 0;
  SECURITY_INFORMATION asked = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  GetKernelObjectSecurity(handle, asked, nullptr, 0, &needed);
  descriptor->assign(needed, '\0');
  if (needed == 0 ||
      !GetKernelObjectSecurity(handle, asked, (PSECURITY_DESCRIPTOR)&(*descriptor)[0], needed, &needed)) {
    Logit("SETUP::JournalFolder cannot read the access list of %s (error %lu)\n", folder.Safe(),
          GetLastError());
    descriptor->clear();
  }
  CloseHandle(handle);
  return true;
}

JOURNALFOLDER::QUERY gQuery = SystemQuery;

// The Windows 9x family keeps no owners or access lists: there is no other user to keep out.
bool WithoutAccessControl() { return OSYS::GetOSType() < 1; }

// Why a folder of these attributes is no plain folder; null when it is one.
STRING KindDistrust(unsigned long attributes) {
  if (attributes == INVALID_FILE_ATTRIBUTES) return STRING("missing");
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return STRING("not a folder");
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return STRING("a link, junction or reparse point");
  return STRING();
}

// Why the access list lets someone else than SYSTEM and Administrators write; null when not.
STRING OthersMayWrite(PACL dacl) {
  ACL_SIZE_INFORMATION size;
  if (!GetAclInformation(dacl, &size, sizeof size, AclSizeInformation)) return STRING("an unreadable access list");
  for (DWORD i = 0; i < size.AceCount; i++) {
    ACE_HEADER* header = nullptr;
    if (!GetAce(dacl, i, reinterpret_cast<void**>(&header))) return STRING("an unreadable access entry");
    // Denials only take rights away; labels and audits grant none.
    if (header->AceType == ACCESS_DENIED_ACE_TYPE || header->AceType == SYSTEM_AUDIT_ACE_TYPE ||
        header->AceType == SYSTEM_ALARM_ACE_TYPE || header->AceType == 0x11 /* mandatory label */)
      continue;
    STRING why;
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
      why.Format("an access entry of kind %u", (unsigned)header->AceType);
      return why;
    }
    ACCESS_ALLOWED_ACE* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
    if (!(ace->Mask & kWriteRights)) continue;
    // An entry only inherited still counts: the journal and the kept copies would get it.
    STRING sid = SidText(&ace->SidStart);
    if (Trusted(sid, true)) continue;
    why.Format("%s may write (rights %08lx%s)", sid.Safe(), (unsigned long)ace->Mask,
               (header->AceFlags & INHERIT_ONLY_ACE) ? ", to what it holds" : "");
    return why;
  }
  return STRING();
}

}  // namespace

void JOURNALFOLDER::SetQuery(QUERY query) { gQuery = query ? query : SystemQuery; }

STRING JOURNALFOLDER::Distrust(unsigned long attributes, const void* descriptor) {
  STRING kind = KindDistrust(attributes);
  if (kind.HasText()) return kind;
  PSECURITY_DESCRIPTOR sd = const_cast<void*>(descriptor);
  if (!sd || !IsValidSecurityDescriptor(sd)) return STRING("no readable security descriptor");
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  if (!GetSecurityDescriptorOwner(sd, &owner, &defaulted) || !owner) return STRING("no owner");
  STRING ownerSid = SidText(owner);
  if (!Trusted(ownerSid, false)) return "owned by " || ownerSid;
  BOOL present = FALSE;
  PACL dacl = nullptr;
  if (!GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted)) return STRING("an unreadable access list");
  if (!present || !dacl) return STRING("no access list: everybody may write");
  return OthersMayWrite(dacl);
}

STRING JOURNALFOLDER::Check(const STRING& folder) {
  unsigned long attributes = INVALID_FILE_ATTRIBUTES;
  std::string descriptor;
  if (!gQuery(folder, &attributes, &descriptor)) return STRING("missing");
  if (descriptor.empty() && WithoutAccessControl()) return KindDistrust(attributes);
  return Distrust(attributes, descriptor.empty() ? nullptr : descriptor.data());
}

bool JOURNALFOLDER::Make(const STRING& folder) {
  if (WithoutAccessControl()) {
    bool made = CreateDirectoryA(folder.Safe(), nullptr) != FALSE;
    Logit("SETUP::JournalFolder %s %s (no access lists on this system)\n", made ? "made" : "cannot make", folder.Safe());
    return made;
  }
  // Owned by Administrators, not by the account that runs the setup: that account's processes
  // without elevation must not own it. Where the token may not give that owner, its default.
  for (const char* owner : {"O:BA", ""}) {
    STRING text = STRING(owner) || kAccessList;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(text.Safe(), SDDL_REVISION_1, &sd, nullptr)) {
      Logit("SETUP::JournalFolder cannot build the access list %s (error %lu)\n", text.Safe(), GetLastError());
      return false;
    }
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, sd, FALSE};
    BOOL made = CreateDirectoryA(folder.Safe(), &attributes);
    DWORD error = made ? 0 : GetLastError();
    LocalFree(sd);
    if (made) {
      Logit("SETUP::JournalFolder made %s with %s\n", folder.Safe(), text.Safe());
      return true;
    }
    if (error != ERROR_INVALID_OWNER) {
      Logit("SETUP::JournalFolder cannot make %s (error %lu)\n", folder.Safe(), error);
      return false;
    }
  }
  Logit("SETUP::JournalFolder cannot make %s: no owner allowed\n", folder.Safe());
  return false;
}
