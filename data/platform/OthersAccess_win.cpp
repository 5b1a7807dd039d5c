// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/platform/OthersAccess.h"

#include <QDir>

#include <memory>
#include <vector>

#include <windows.h>
#include <aclapi.h>

namespace {

// Walks the file's access list and gathers what its allowing entries grant to accounts outside a
// short list of expected ones. The result starts with no access; each remaining entry's mask is
// tested against readRights and writeRights and can only add to it. Generic bits stand beside the
// specific ones because an entry may carry either form.
constexpr ACCESS_MASK readRights = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL;
// WRITE_DAC and WRITE_OWNER count as writing because their holder can go on to grant himself the
// rest.
constexpr ACCESS_MASK writeRights =
    FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// This process's user.
std::vector<BYTE> currentUser()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    // The first call has no buffer and only reports the size needed; the second fills the buffer.
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !::GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        buffer.clear();
    ::CloseHandle(token);
    return buffer;
}

bool isWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type)
{
    return ::IsWellKnownSid(sid, type) != FALSE;
}

} // namespace

OthersAccess OthersAccess::of(const QString &path)
{
    if (path.isEmpty())
        return OthersAccess();
    std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                &owner, nullptr, &dacl, nullptr, &descriptor)
        != ERROR_SUCCESS)
        return OthersAccess();
    // owner and dacl point into this one block, so it has to live until the loop is done.
    const std::unique_ptr<void, HLOCAL (*)(HLOCAL)> held(descriptor, ::LocalFree);
    // A missing list grants full access to everyone, while a list with no entries grants nothing
    // and passes through the loop zero times.
    if (!dacl)
        return OthersAccess{true, true};
    const std::vector<BYTE> user = currentUser();
    // The SID lies inside the buffer of `user`, which must therefore outlive `self`.
    const PSID self = user.empty() ? nullptr : reinterpret_cast<const TOKEN_USER *>(user.data())->User.Sid;
    OthersAccess access;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void *entry = nullptr;
        if (!::GetAce(dacl, i, &entry))
            continue;
        const auto *header = static_cast<const ACE_HEADER *>(entry);
        // Entries only for what is made inside a folder do not apply to the file itself.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        auto *allowed = static_cast<ACCESS_ALLOWED_ACE *>(entry);
        // SidStart is just the first DWORD of a SID of variable length stored in the entry, so its
        // address serves as the SID.
        const PSID sid = reinterpret_cast<PSID>(&allowed->SidStart);
        if ((owner && ::EqualSid(sid, owner)) || (self && ::EqualSid(sid, self))
            || isWellKnown(sid, WinLocalSystemSid) || isWellKnown(sid, WinBuiltinAdministratorsSid)
            || isWellKnown(sid, WinCreatorOwnerSid))
            continue;
        access.read = access.read || (allowed->Mask & readRights);
        access.write = access.write || (allowed->Mask & writeRights);
    }
    return access;
}

QString OthersAccess::howToClose()
{
    return QStringLiteral("Свойства → Безопасность: доступ только для себя");
}
