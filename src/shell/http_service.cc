#include "shell/http_service.h"

#include <fmt/core.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "command_interface/rpc_envelope.h"
#include "shell/peer_owner.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a closed connection still drops what its client sends, so the
// answer before it is read rather than lost to a reset.
constexpr std::chrono::milliseconds kLinger{1000};
// Another account's connection is answered only after this pause: a crowd
// that reconnects as soon as it is answered then opens a connection a
// second per client instead of as fast as the accept path takes them, and
// cannot keep the listen queue long in front of the owner's connection.
constexpr std::chrono::milliseconds kStrangerPause{1000};
// Accepted per wake-up of an acceptor, and asked about together.
constexpr size_t kAcceptBatch = 256;
// Strangers answered per turn of an acceptor's loop.
constexpr size_t kStrangerSlice = 64;
constexpr uint64_t kListenId = 0, kWakeId = 1;
constexpr uint32_t kReading = EPOLLIN | EPOLLRDHUP;

std::string errno_text(const char* what) {
  return fmt::format("{}: {}", what, std::strerror(errno));
}

// Answers a connection that is never served, without reading a byte of
// it: what its client sent stays unread, so the close that follows ends it
// with a reset, after the answer.
void answer_unread(int fd, std::string_view bytes) {
  (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

std::string whole_answer(const HttpAnswer& a) {
  return answer_head(a, true) + std::string(a.body_bytes());
}

}  // namespace

size_t raise_open_file_limit(size_t wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    rlimit raised = limit;
    raised.rlim_cur =
        limit.rlim_max == RLIM_INFINITY ? wanted : std::min<rlim_t>(wanted, limit.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? wanted : static_cast<size_t>(limit.rlim_cur);
}

struct HttpResponder::Inbox {
  struct Answer {
    uint64_t connection;
    uint64_t request;
    HttpAnswer answer;
  };
  std::mutex mutex;
  bool open = true;
  int wake_fd = -1;  // the loop's eventfd, valid while open
  std::vector<Answer> answers;
  std::vector<UniqueFd> arrivals;  // the owner's connections, from the acceptors
  bool stop = false;
  std::optional<HttpAnswer> stop_answer;

  void wake() {
    uint64_t one = 1;
    (void)!::write(wake_fd, &one, sizeof one);
  }
};

void HttpResponder::answer(HttpAnswer answer) const {
  std::lock_guard<std::mutex> lock(inbox_->mutex);
  if (!inbox_->open) return;
  inbox_->answers.push_back({connection_, request_, std::move(answer)});
  inbox_->wake();
}

// Takes connections off the listen queue and settles whose they are, on a
// thread of its own beside the loop's: the owner's go to the loop, the
// rest never reach it. Several acceptors share the listening socket, so a
// crowd of connections is taken off the queue by more than one core.
class HttpService::Acceptor {
 public:
  Acceptor(int listening, UniqueFd epoll, UniqueFd stop, size_t stranger_limit, uid_t owner,
           std::string foreign, std::shared_ptr<HttpResponder::Inbox> inbox)
      : listen_(listening),
        epoll_(std::move(epoll)),
        stop_(std::move(stop)),
        stranger_limit_(stranger_limit),
        owner_(owner),
        foreign_(std::move(foreign)),
        inbox_(std::move(inbox)) {
    socklen_t len = sizeof local_;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&local_), &len);
  }

  // Sets up an acceptor on `listening`; fails when its descriptors cannot be had.
  static CommandResult<std::unique_ptr<Acceptor>> make(
      int listening, size_t stranger_limit, uid_t owner, std::string foreign,
      std::shared_ptr<HttpResponder::Inbox> inbox) {
    UniqueFd epoll(::epoll_create1(EPOLL_CLOEXEC));
    if (!epoll.valid()) return fail(errno_text("epoll_create1"));
    UniqueFd stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!stop.valid()) return fail(errno_text("eventfd"));
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kWakeId;
    if (::epoll_ctl(epoll.get(), EPOLL_CTL_ADD, stop.get(), &ev) != 0)
      return fail(errno_text("epoll_ctl"));
    auto a =
        std::make_unique<Acceptor>(listening, std::move(epoll), std::move(stop), stranger_limit,
                                   owner, std::move(foreign), std::move(inbox));
    if (!a->listen()) return fail(errno_text("epoll_ctl"));
    return a;
  }

  void run() {
    epoll_event events[4];
    for (;;) {
      if (!listening_ && Clock::now() >= accept_paused_until_) listen();
      int n = ::epoll_wait(epoll_.get(), events, 4, timeout());
      if (n < 0 && errno != EINTR) break;
      for (int i = 0; i < n; ++i) {
        if (events[i].data.u64 == kWakeId) return;
        accept_some();
      }
      answer_strangers();
    }
  }

  void stop() {
    uint64_t one = 1;
    (void)!::write(stop_.get(), &one, sizeof one);
  }

 private:
  // Only one of the acceptors waiting is woken for each new connection.
  bool listen() {
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLEXCLUSIVE;
    ev.data.u64 = kListenId;
    listening_ = ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, listen_, &ev) == 0;
    return listening_;
  }

  int timeout() {
    Clock::time_point next = Clock::time_point::max();
    if (!strangers_.empty()) next = strangers_.front().at;
    if (!listening_) next = std::min(next, accept_paused_until_);
    if (next == Clock::time_point::max()) return -1;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    return static_cast<int>(std::clamp<int64_t>(ms + 1, 0, 60000));
  }

  // Takes a batch off the listen queue, then asks whose they are in one
  // exchange with the kernel: a crowd's connections cost an accept, a share
  // of that exchange and a close each.
  void accept_some() {
    accepted_.clear();
    peers_.clear();
    for (size_t i = 0; i < kAcceptBatch; ++i) {
      sockaddr_in peer{};
      socklen_t len = sizeof peer;
      UniqueFd fd(::accept4(listen_, reinterpret_cast<sockaddr*>(&peer), &len,
                            SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (!fd.valid()) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        // Out of descriptors: accepting pauses a moment instead of spinning.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, listen_, nullptr);
          listening_ = false;
          accept_paused_until_ = Clock::now() + std::chrono::milliseconds(100);
        }
        break;
      }
      if (len != sizeof peer || peer.sin_family != AF_INET) continue;
      accepted_.push_back(std::move(fd));
      peers_.push_back(peer);
    }
    if (accepted_.empty()) return;
    auto owners = owners_.owners_of(local_, peers_);
    // The owner's go to the loop first, before the others' closes.
    if (owners) {
      std::lock_guard<std::mutex> lock(inbox_->mutex);
      bool taken = false;
      for (size_t i = 0; i < accepted_.size(); ++i) {
        if ((*owners)[i] != owner_) continue;
        if (inbox_->open && !inbox_->stop) inbox_->arrivals.push_back(std::move(accepted_[i]));
        accepted_[i] = UniqueFd();
        taken = true;
      }
      if (taken) inbox_->wake();
    }
    for (size_t i = 0; i < accepted_.size(); ++i) {
      if (!accepted_[i].valid()) continue;
      // Its client has closed already (or it is nobody's): nothing to answer.
      if (owners && !(*owners)[i])
        drop(std::move(accepted_[i]));
      else
        hold_stranger(std::move(accepted_[i]));
    }
    accepted_.clear();
  }

  // Closes a connection whose client has gone with a reset: no FIN to
  // exchange, and no time-wait left on its side.
  static void drop(UniqueFd fd) {
    linger now{1, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_LINGER, &now, sizeof now);
  }

  // A stranger's connection waits, unread, for its answer; beyond as many
  // as the limits allow it is answered at once.
  void hold_stranger(UniqueFd fd) {
    if (strangers_.size() >= stranger_limit_) return answer_unread(fd.get(), foreign_);
    strangers_.push_back({Clock::now() + kStrangerPause, std::move(fd)});
  }

  // Answers the strangers whose pause is over, a slice per turn: a crowd
  // accepted at once falls due at once, and the owner's connections must
  // not wait behind the whole wave.
  // One whose client has hung up meanwhile (most of a connect-and-close
  // flood) is reset instead: an answer to nobody costs a send and its reset.
  void answer_strangers() {
    Clock::time_point now = Clock::now();
    size_t due = 0;
    while (due < kStrangerSlice && due < strangers_.size() && strangers_[due].at <= now) ++due;
    if (due == 0) return;
    pollfd polls[kStrangerSlice];
    for (size_t i = 0; i < due; ++i) polls[i] = {strangers_[i].fd.get(), POLLRDHUP, 0};
    bool polled = ::poll(polls, due, 0) >= 0;
    for (size_t i = 0; i < due; ++i) {
      if (polled && (polls[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)
        drop(std::move(strangers_.front().fd));
      else
        answer_unread(strangers_.front().fd.get(), foreign_);
      strangers_.pop_front();
    }
  }

  int listen_;
  UniqueFd epoll_, stop_;
  size_t stranger_limit_;
  uid_t owner_;
  std::string foreign_;
  std::shared_ptr<HttpResponder::Inbox> inbox_;
  struct Stranger {
    Clock::time_point at;  // when it is answered
    UniqueFd fd;
  };
  std::deque<Stranger> strangers_;
  PeerOwners owners_;
  sockaddr_in local_{};  // the listening address, every accepted connection's own
  std::vector<UniqueFd> accepted_;
  std::vector<sockaddr_in> peers_;
  Clock::time_point accept_paused_until_{};
  bool listening_ = false;
};

class HttpService::Loop {
 public:
  Loop(UniqueFd epoll, UniqueFd wake, HttpServiceOptions options, Screen screen, Serve serve)
      : epoll_(std::move(epoll)),
        wake_(std::move(wake)),
        options_(std::move(options)),
        screen_(std::move(screen)),
        serve_(std::move(serve)),
        inbox_(std::make_shared<HttpResponder::Inbox>()),
        read_buffer_(64 * 1024) {
    inbox_->wake_fd = wake_.get();
  }

  HttpResponder::Inbox& inbox() { return *inbox_; }
  const std::shared_ptr<HttpResponder::Inbox>& shared_inbox() { return inbox_; }

  void run() {
    epoll_event events[256];
    while (!stopped_) {
      int n = ::epoll_wait(epoll_.get(), events, 256, timeout());
      if (n < 0 && errno != EINTR) break;
      for (int i = 0; i < n && !stopped_; ++i) {
        uint64_t id = events[i].data.u64;
        if (id == kWakeId) {
          take_answers();
        } else if (auto it = connections_.find(id); it != connections_.end()) {
          on_event(*it->second, events[i].events);
        }
      }
      sweep();
    }
    close_all();
  }

 private:
  struct Connection {
    enum Phase { kHead, kBody, kServing, kWriting, kLingering };
    uint64_t id = 0;
    UniqueFd fd;
    Phase phase = kHead;
    bool admitted = false;   // its first head has come
    bool head_begun = true;  // the head awaited has begun (the first: on accept)
    bool peer_done = false;  // the client sends nothing more
    bool keep_alive = true;
    std::string in;
    size_t head_checked = 0;  // how far `in` was read for the head awaited
    HttpRequest request;
    std::optional<ChunkedBody> chunks;
    uint64_t body_left = 0;
    std::optional<HttpAnswer> refusal;  // sent once the body has been read
    uint64_t serving = 0;               // the request whose answer is awaited
    HttpAnswer answer;                  // being written
    std::string answer_head;
    size_t sent = 0;
    bool head_only = false;
    bool closing = false;
    Clock::time_point deadline = Clock::time_point::max();
    uint32_t events = 0;
  };

  int timeout() {
    Clock::time_point next = next_sweep_;
    if (next == Clock::time_point::max()) return -1;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    return static_cast<int>(std::clamp<int64_t>(ms + 1, 0, 60000));
  }

  void set_deadline(Connection& c, Clock::time_point at) {
    c.deadline = at;
    next_sweep_ = std::min(next_sweep_, at);
  }

  void set_events(Connection& c, uint32_t events) {
    if (c.events == events) return;
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = c.id;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, c.fd.get(), &ev);
    c.events = events;
  }

  void close(Connection& c) {
    if (c.admitted)
      --served_;
    else
      --awaiting_;
    connections_.erase(c.id);  // closes the socket, which leaves the epoll set
  }

  void close_all() {
    connections_.clear();
    awaiting_ = served_ = 0;
  }

  void take(UniqueFd fd) {
    // Full: closed at once, never left hanging.
    if (awaiting_ >= options_.connections) return;
    int yes = 1;  // an answer must not sit in Nagle's buffer
    ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    auto c = std::make_unique<Connection>();
    c->id = next_id_++;
    c->events = kReading;
    epoll_event ev{};
    ev.events = kReading;
    ev.data.u64 = c->id;
    if (::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd.get(), &ev) != 0) return;
    c->fd = std::move(fd);
    set_deadline(*c, Clock::now() + options_.head_deadline);
    ++awaiting_;
    connections_.emplace(c->id, std::move(c));
  }

  void on_event(Connection& c, uint32_t events) {
    if (c.phase == Connection::kWriting && (events & EPOLLOUT) != 0) {
      if (flush(c)) advance(c);
      return;
    }
    if ((events & (EPOLLERR | EPOLLHUP)) != 0 && c.phase != Connection::kLingering) return close(c);
    if ((events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP)) == 0) return;
    for (int i = 0; i < 4; ++i) {
      ssize_t n = ::recv(c.fd.get(), read_buffer_.data(), read_buffer_.size(), MSG_DONTWAIT);
      if (n > 0) {
        if (c.phase != Connection::kLingering)
          c.in.append(read_buffer_.data(), static_cast<size_t>(n));
        if (static_cast<size_t>(n) < read_buffer_.size()) break;
        continue;
      }
      if (n == 0) {
        c.peer_done = true;
        break;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return close(c);
    }
    advance(c);
  }

  // Reads on while whole requests are in; stops where it must wait.
  void advance(Connection& c) {
    for (;;) {
      switch (c.phase) {
        case Connection::kHead:
          if (!read_head(c)) return;
          break;
        case Connection::kBody:
          if (!read_body(c)) return;
          break;
        case Connection::kLingering:
          c.in.clear();
          if (c.peer_done) close(c);
          return;
        default:
          return;
      }
    }
  }

  bool read_head(Connection& c) {
    if (c.in.empty()) {
      if (c.peer_done) close(c);
      return false;
    }
    if (!c.head_begun) {
      c.head_begun = true;
      set_deadline(c, Clock::now() + options_.head_deadline);
    }
    HeadParse parsed = parse_request_head(c.in, options_.max_head_bytes, c.head_checked);
    if (parsed.outcome == HeadParse::kIncomplete) {
      c.head_checked = parsed.checked;
      if (c.peer_done) close(c);
      return false;
    }
    if (parsed.outcome == HeadParse::kRefused) {
      refuse(c, json_answer(parsed.status, rpc_error_body(parsed.text)));
      return false;
    }
    c.in.erase(0, parsed.length);
    c.head_checked = 0;
    if (!c.admitted) {
      if (served_ >= options_.connections) {
        close(c);
        return false;
      }
      c.admitted = true;
      --awaiting_;
      ++served_;
    }
    c.request = HttpRequest{std::move(parsed.head), {}};
    const HttpHead& head = c.request.head;
    c.keep_alive = head.keep_alive;
    c.refusal = screen_(head);
    // The client waits to hear whether to send its body: it hears no.
    if (c.refusal && head.expects_continue) {
      HttpAnswer refusal = std::move(*c.refusal);
      c.refusal.reset();
      refuse(c, std::move(refusal));
      return false;
    }
    if (!head.chunked && head.content_length > options_.max_body_bytes) {
      refuse(c, options_.too_large);
      return false;
    }
    c.chunks.reset();
    if (head.chunked) c.chunks.emplace();
    c.body_left = head.content_length;
    if (head.expects_continue && (head.chunked || c.in.size() < c.body_left)) {
      static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      (void)!::send(c.fd.get(), kContinue, sizeof kContinue - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    c.phase = Connection::kBody;
    // The whole body, not each of its pieces: a trickle holds no connection.
    set_deadline(c, Clock::now() + options_.idle_timeout);
    return true;
  }

  bool read_body(Connection& c) {
    std::string& body = c.request.body;
    if (c.chunks) {
      auto outcome = c.chunks->feed(c.in, body, options_.max_body_bytes);
      if (outcome == ChunkedBody::kMalformed) {
        refuse(c, json_answer(400, rpc_error_body(http_text::kMalformedHead)));
        return false;
      }
      if (outcome == ChunkedBody::kTooLarge) {
        refuse(c, options_.too_large);
        return false;
      }
      if (outcome == ChunkedBody::kMore) {
        if (c.peer_done) close(c);
        return false;
      }
    } else {
      size_t take = static_cast<size_t>(std::min<uint64_t>(c.body_left, c.in.size()));
      body.append(c.in, 0, take);
      c.in.erase(0, take);
      c.body_left -= take;
      if (c.body_left > 0) {
        if (c.peer_done) close(c);
        return false;
      }
    }
    if (c.refusal) {
      HttpAnswer refusal = std::move(*c.refusal);
      c.refusal.reset();
      return send(c, std::move(refusal));
    }
    c.phase = Connection::kServing;
    c.serving = next_request_++;
    c.deadline = Clock::time_point::max();  // a command may wait as long as it must
    set_events(c, 0);
    auto answer = serve_(c.request, HttpResponder(inbox_, c.id, c.serving));
    if (!answer) return false;
    return send(c, std::move(*answer));
  }

  void refuse(Connection& c, HttpAnswer answer) {
    c.keep_alive = false;
    answer.close = true;
    if (send(c, std::move(answer))) advance(c);
  }

  // Starts writing `answer`; true while the connection may read on.
  bool send(Connection& c, HttpAnswer answer) {
    c.closing = answer.close || !c.keep_alive || c.peer_done;
    c.head_only = c.request.head.method == "HEAD";
    c.answer_head = answer_head(answer, c.closing);
    c.answer = std::move(answer);
    c.sent = 0;
    c.phase = Connection::kWriting;
    set_deadline(c, Clock::now() + options_.idle_timeout);
    return flush(c);
  }

  bool flush(Connection& c) {
    std::string_view body = c.head_only ? std::string_view() : c.answer.body_bytes();
    size_t total = c.answer_head.size() + body.size();
    while (c.sent < total) {
      iovec parts[2];
      int count = 0;
      if (c.sent < c.answer_head.size()) {
        parts[count++] = {c.answer_head.data() + c.sent, c.answer_head.size() - c.sent};
        parts[count++] = {const_cast<char*>(body.data()), body.size()};
      } else {
        size_t at = c.sent - c.answer_head.size();
        parts[count++] = {const_cast<char*>(body.data()) + at, body.size() - at};
      }
      msghdr m{};
      m.msg_iov = parts;
      m.msg_iovlen = static_cast<size_t>(count);
      ssize_t n = ::sendmsg(c.fd.get(), &m, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        c.sent += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        set_events(c, EPOLLOUT);
        set_deadline(c, Clock::now() + options_.idle_timeout);
        return false;
      }
      close(c);
      return false;
    }
    c.answer = HttpAnswer{};
    c.answer_head.clear();
    c.request = HttpRequest{};
    set_events(c, kReading);
    if (c.closing) {
      ::shutdown(c.fd.get(), SHUT_WR);
      c.phase = Connection::kLingering;
      set_deadline(c, Clock::now() + kLinger);
      return true;
    }
    c.phase = Connection::kHead;
    c.head_begun = false;
    set_deadline(c, Clock::now() + options_.idle_timeout);
    return true;
  }

  void take_answers() {
    uint64_t count = 0;
    (void)!::read(wake_.get(), &count, sizeof count);
    std::vector<HttpResponder::Inbox::Answer> answers;
    std::vector<UniqueFd> arrivals;
    std::optional<HttpAnswer> last_answer;
    bool stop = false;
    {
      std::lock_guard<std::mutex> lock(inbox_->mutex);
      answers.swap(inbox_->answers);
      arrivals.swap(inbox_->arrivals);
      stop = inbox_->stop;
      last_answer = inbox_->stop_answer;
    }
    if (!stop)
      for (UniqueFd& fd : arrivals) take(std::move(fd));
    for (auto& a : answers) {
      auto it = connections_.find(a.connection);
      if (it == connections_.end()) continue;
      Connection& c = *it->second;
      if (c.phase != Connection::kServing || c.serving != a.request) continue;
      if (send(c, std::move(a.answer))) advance(c);
    }
    if (stop) {
      // Whoever still waits hears why, as far as its socket takes it now.
      if (last_answer) {
        std::string bytes = whole_answer(*last_answer);
        for (auto& [id, c] : connections_)
          if (c->phase == Connection::kServing)
            (void)!::send(c->fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      }
      stopped_ = true;
    }
  }

  // Closes the connections past their deadline.
  void sweep() {
    Clock::time_point now = Clock::now();
    if (now < next_sweep_) return;
    next_sweep_ = Clock::time_point::max();
    std::vector<uint64_t> expired;
    for (auto& [id, c] : connections_) {
      if (c->deadline <= now)
        expired.push_back(id);
      else
        next_sweep_ = std::min(next_sweep_, c->deadline);
    }
    for (uint64_t id : expired) close(*connections_.at(id));
  }

  UniqueFd epoll_, wake_;
  HttpServiceOptions options_;
  Screen screen_;
  Serve serve_;
  std::shared_ptr<HttpResponder::Inbox> inbox_;
  std::vector<char> read_buffer_;
  std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections_;
  size_t awaiting_ = 0, served_ = 0;
  uint64_t next_id_ = 2, next_request_ = 1;
  Clock::time_point next_sweep_ = Clock::time_point::max();
  bool stopped_ = false;
};

HttpService::HttpService(UniqueFd listening, std::unique_ptr<Loop> loop)
    : listen_(std::move(listening)), loop_(std::move(loop)) {}

CommandResult<std::unique_ptr<HttpService>> HttpService::start(UniqueFd listening,
                                                               HttpServiceOptions options,
                                                               Screen screen, Serve serve) {
  UniqueFd epoll(::epoll_create1(EPOLL_CLOEXEC));
  if (!epoll.valid()) return fail(errno_text("epoll_create1"));
  UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake.valid()) return fail(errno_text("eventfd"));
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = kWakeId;
  if (::epoll_ctl(epoll.get(), EPOLL_CTL_ADD, wake.get(), &ev) != 0)
    return fail(errno_text("epoll_ctl"));
  size_t acceptors = std::max<size_t>(1, options.accept_threads);
  size_t stranger_limit = 2 * options.connections / acceptors;
  uid_t owner = options.owner;
  std::string foreign = whole_answer(options.foreign);
  std::unique_ptr<HttpService> service(
      new HttpService(std::move(listening),
                      std::make_unique<Loop>(std::move(epoll), std::move(wake), std::move(options),
                                             std::move(screen), std::move(serve))));
  for (size_t i = 0; i < acceptors; ++i) {
    auto a = Acceptor::make(service->listen_.get(), stranger_limit, owner, foreign,
                            service->loop_->shared_inbox());
    if (!a) return fail(a.error());
    service->acceptors_.push_back(std::move(*a));
  }
  try {
    service->thread_ = std::thread([loop = service->loop_.get()] { loop->run(); });
    for (auto& a : service->acceptors_)
      service->accept_threads_.emplace_back([a = a.get()] { a->run(); });
  } catch (const std::system_error& e) {
    return fail(fmt::format("cannot start the server's thread: {}", e.what()));
  }
  return service;
}

void HttpService::stop(const HttpAnswer& waiting_answer) { halt(waiting_answer); }

void HttpService::halt(const std::optional<HttpAnswer>& waiting_answer) {
  // No connection comes in once the loop has begun to stop.
  for (size_t i = 0; i < accept_threads_.size(); ++i) {
    acceptors_[i]->stop();
    accept_threads_[i].join();
  }
  accept_threads_.clear();
  HttpResponder::Inbox& inbox = loop_->inbox();
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(inbox.mutex);
      inbox.stop = true;
      inbox.stop_answer = waiting_answer;
      inbox.wake();
    }
    thread_.join();
  }
  std::lock_guard<std::mutex> lock(inbox.mutex);
  inbox.open = false;  // later answers are dropped
  inbox.answers.clear();
  inbox.arrivals.clear();
}

HttpService::~HttpService() { halt(std::nullopt); }
