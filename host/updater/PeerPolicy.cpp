/*
 * Decides from the kernel's socket credentials and the system's account database whether a peer
 * may talk to the helper. A lookup that fails gives nothing or a refusal, so an error does not let
 * a peer in.
 */
#include "PeerPolicy.h"

#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

std::optional<PeerPolicy::Credentials> PeerPolicy::peerOf(int socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return std::nullopt;
    return Credentials{credentials.pid, credentials.uid, credentials.gid};
}

std::optional<gid_t> PeerPolicy::groupNamed(const char* name)
{
    std::vector<char> buffer(16384);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrnam_r(name, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return found->gr_gid;
}

bool PeerPolicy::allows(const Credentials& peer) const
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // An account the system does not know is nobody's player.
    if (::getpwuid_r(peer.uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    if (found->pw_gid == m_group)
        return true;
    // 64 slots are a first try: when they are too few, getgrouplist returns -1 and puts the needed
    // number into count, so an account in 70 groups gets a second call with 70 slots.
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        groups.resize(size_t(count));
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0)
            return false;
    }
    // Cuts the list to the groups really found; the unused entries are zero and would match a
    // group id of 0.
    groups.resize(size_t(count));
    return std::find(groups.begin(), groups.end(), m_group) != groups.end();
}
