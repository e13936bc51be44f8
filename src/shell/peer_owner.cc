#include "shell/peer_owner.h"

#include <fmt/core.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

std::string errno_text(const char* what) {
  return fmt::format("{}: {}", what, std::strerror(errno));
}

struct Query {
  nlmsghdr header;
  inet_diag_req_v2 request;
};

// Questions sent in one datagram: the kernel answers each at once, and the
// answers must fit the socket's receive buffer together.
constexpr size_t kPerExchange = 64;
// Room for one answer: the message and the few attributes the kernel adds.
constexpr size_t kReplyRoom = 2048;

// The peer's socket is the one whose source is the peer's address and
// whose destination is ours: ask for exactly that one.
Query query_for(const sockaddr_in& local, const sockaddr_in& peer, uint32_t sequence) {
  Query q{};
  q.header.nlmsg_len = sizeof q;
  q.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  q.header.nlmsg_flags = NLM_F_REQUEST;
  q.header.nlmsg_seq = sequence;
  q.request.sdiag_family = AF_INET;
  q.request.sdiag_protocol = IPPROTO_TCP;
  q.request.idiag_states = ~0u;
  q.request.id.idiag_sport = peer.sin_port;
  q.request.id.idiag_dport = local.sin_port;
  std::memcpy(q.request.id.idiag_src, &peer.sin_addr, sizeof peer.sin_addr);
  std::memcpy(q.request.id.idiag_dst, &local.sin_addr, sizeof local.sin_addr);
  q.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  q.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  return q;
}

}  // namespace

CommandResult<uid_t> loopback_peer_owner(int fd) { return PeerOwners().owner_of(fd); }

PeerOwners::PeerOwners()
    : netlink_(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)),
      replies_(kPerExchange * kReplyRoom) {}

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
  auto owners = owners_of(local, std::span<const sockaddr_in>(&peer, 1));
  if (!owners) return fail(owners.error());
  if (!(*owners)[0]) return fail("the peer's socket is closed or unknown");
  return *(*owners)[0];
}

CommandResult<std::vector<std::optional<uid_t>>> PeerOwners::owners_of(
    const sockaddr_in& local, std::span<const sockaddr_in> peers) {
  if (!netlink_.valid()) return fail(errno_text("netlink socket"));
  std::vector<std::optional<uid_t>> owners(peers.size());
  std::vector<Query> queries;
  queries.reserve(std::min(peers.size(), kPerExchange));
  for (size_t first = 0; first < peers.size(); first += kPerExchange) {
    size_t count = std::min(kPerExchange, peers.size() - first);
    // Sequence numbers tell the answers apart; one that answers an earlier,
    // abandoned exchange matches none of them.
    uint32_t base = sequence_ + 1;
    sequence_ += static_cast<uint32_t>(count);
    queries.clear();
    for (size_t i = 0; i < count; ++i)
      queries.push_back(query_for(local, peers[first + i], base + static_cast<uint32_t>(i)));
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    ssize_t bytes = static_cast<ssize_t>(count * sizeof(Query));
    if (::sendto(netlink_.get(), queries.data(), static_cast<size_t>(bytes), 0,
                 reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) != bytes)
      return fail(errno_text("netlink send"));
    // The kernel has answered every question by the time sendto returns;
    // each answer is a datagram of its own.
    std::vector<mmsghdr> messages(count);
    std::vector<iovec> parts(count);
    for (size_t i = 0; i < count; ++i) {
      parts[i] = {replies_.data() + i * kReplyRoom, kReplyRoom};
      messages[i] = {};
      messages[i].msg_hdr.msg_iov = &parts[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    size_t answered = 0;
    for (int attempt = 0; answered < count && attempt < 8; ++attempt) {
      int got = ::recvmmsg(netlink_.get(), messages.data(), static_cast<unsigned>(count),
                           MSG_DONTWAIT, nullptr);
      if (got < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) break;
        return fail(errno_text("netlink receive"));
      }
      for (int m = 0; m < got; ++m) {
        auto* h = reinterpret_cast<nlmsghdr*>(parts[m].iov_base);
        size_t n = messages[m].msg_len;
        for (; NLMSG_OK(h, n); h = NLMSG_NEXT(h, n)) {
          uint32_t offset = h->nlmsg_seq - base;
          if (offset >= count) continue;
          size_t at = first + offset;
          ++answered;
          // An error (no such socket) leaves nobody's.
          if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
              h->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
            continue;
          auto* msg = static_cast<inet_diag_msg*>(NLMSG_DATA(h));
          // A socket its process has closed (or one in time-wait) has no
          // inode and reports uid 0: it belongs to nobody any more, so it
          // is nobody's connection, least of all root's.
          if (msg->idiag_inode != 0) owners[at] = static_cast<uid_t>(msg->idiag_uid);
        }
      }
    }
    if (answered < count) return fail("socket diagnostics gave no answer");
  }
  return owners;
}
