#include "shell/peer_owner.h"

#include <fmt/core.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string errno_text(const char* what) {
  return fmt::format("{}: {}", what, std::strerror(errno));
}

}  // namespace

CommandResult<uid_t> loopback_peer_owner(int fd) { return PeerOwners().owner_of(fd); }

PeerOwners::PeerOwners()
    : netlink_(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}

CommandResult<uid_t> PeerOwners::owner_of(int fd) {
  sockaddr_in local{}, peer{};
  socklen_t len = sizeof local;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0)
    return fail(errno_text("getsockname"));
  len = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0)
    return fail(errno_text("getpeername"));
  if (local.sin_family != AF_INET || peer.sin_family != AF_INET)
    return fail("not an IPv4 connection");

  if (!netlink_.valid()) return fail(errno_text("netlink socket"));

  // The peer's socket is the one whose source is the peer's address and
  // whose destination is ours: ask for exactly that one.
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } query{};
  query.header.nlmsg_len = sizeof query;
  query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  query.header.nlmsg_flags = NLM_F_REQUEST;
  query.header.nlmsg_seq = ++sequence_;
  query.request.sdiag_family = AF_INET;
  query.request.sdiag_protocol = IPPROTO_TCP;
  query.request.idiag_states = ~0u;
  query.request.id.idiag_sport = peer.sin_port;
  query.request.id.idiag_dport = local.sin_port;
  std::memcpy(query.request.id.idiag_src, &peer.sin_addr, sizeof peer.sin_addr);
  std::memcpy(query.request.id.idiag_dst, &local.sin_addr, sizeof local.sin_addr);
  query.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  query.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(netlink_.get(), &query, sizeof query, 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof kernel) != static_cast<ssize_t>(sizeof query))
    return fail(errno_text("netlink send"));

  alignas(nlmsghdr) char buffer[8192];
  // An answer to an earlier question that was given up on is skipped.
  for (int attempt = 0; attempt < 4; ++attempt) {
    ssize_t n = ::recv(netlink_.get(), buffer, sizeof buffer, 0);
    if (n < 0) return fail(errno_text("netlink receive"));
    for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, static_cast<unsigned>(n));
         h = NLMSG_NEXT(h, n)) {
      if (h->nlmsg_seq != sequence_) continue;
      if (h->nlmsg_type == NLMSG_ERROR) {
        auto* e = static_cast<nlmsgerr*>(NLMSG_DATA(h));
        return fail(fmt::format("socket diagnostics: {}", std::strerror(-e->error)));
      }
      if (h->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
          h->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
        auto* msg = static_cast<inet_diag_msg*>(NLMSG_DATA(h));
        // A socket its process has closed (or one in time-wait) has no
        // inode and reports uid 0: it belongs to nobody any more, so it is
        // nobody's connection, least of all root's.
        if (msg->idiag_inode == 0) return fail("the peer's socket is closed");
        return static_cast<uid_t>(msg->idiag_uid);
      }
    }
  }
  return fail("socket diagnostics gave no answer");
}
