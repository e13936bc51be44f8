// Who is on the other end of a loopback TCP connection: the user that owns
// the peer's socket, asked of the kernel's socket diagnostics (the same
// table `ss -e` reads). Lets the local command service serve only
// processes of the user who runs the application.
#ifndef BROVAN_SHELL_PEER_OWNER_H_
#define BROVAN_SHELL_PEER_OWNER_H_

#include <netinet/in.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "lib/command_result.h"
#include "lib/unique_fd.h"

// The owner uid of the socket at the other end of accepted IPv4 TCP socket
// `fd`, when that end is on this machine. Fails when the kernel does not
// know the socket (a peer elsewhere), when the peer's socket is no longer
// open in any process (closed, time-wait), or when the query itself fails;
// callers treat a failure as a stranger.
CommandResult<uid_t> loopback_peer_owner(int fd);

// The same questions over one netlink socket kept open, for a caller that
// asks for every connection it accepts.
class PeerOwners {
 public:
  PeerOwners();
  CommandResult<uid_t> owner_of(int fd);
  // The owners of the peers of connections accepted on `local`, in one
  // exchange with the kernel for many: each peer's uid, or nullopt where
  // owner_of would fail. Fails only when the exchange itself does.
  CommandResult<std::vector<std::optional<uid_t>>> owners_of(const sockaddr_in& local,
                                                             std::span<const sockaddr_in> peers);

 private:
  UniqueFd netlink_;
  uint32_t sequence_ = 0;
  std::vector<char> replies_;
};

#endif  // BROVAN_SHELL_PEER_OWNER_H_
