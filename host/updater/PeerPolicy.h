#pragma once

#include <optional>
#include <sys/types.h>

// Who may talk to the install helper: the accounts of one group (the player's account is put in it).
// The peer's identity comes from the kernel (SO_PEERCRED), never from what the peer says.
class PeerPolicy {
public:
    struct Credentials {
        pid_t pid = 0;
        uid_t uid = 0;
        gid_t gid = 0;
    };

    explicit PeerPolicy(gid_t allowedGroup)
        : m_group(allowedGroup)
    {
    }

    // The credentials of the process at the other end of a connected local socket.
    [[nodiscard]] static std::optional<Credentials> peerOf(int socket);
    // The group's id by name; nothing when there is no such group.
    [[nodiscard]] static std::optional<gid_t> groupNamed(const char* name);

    // Whether the account is a member of the group, as its primary group or a supplementary one.
    [[nodiscard]] bool allows(const Credentials& peer) const;

private:
    gid_t m_group;
};
