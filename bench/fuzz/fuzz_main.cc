// An in-process fuzzer of the command set: several threads send generated
// calls of all 48 commands through dispatch_command against one temporary
// database, the order sync posts going to a loopback stand-in; every reply
// is checked as it comes, the database's rules every few seconds and at the
// end. Usage and the sanitizer run: bench/fuzz/README.md.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "arguments.h"
#include "command_interface/dispatcher.h"
#include "db/database.h"
#include "invariants.h"
#include "db/db_state.h"
#include "sync_stand_in.h"

// Every sanitizer report ends the run (the build also compiles with
// -fno-sanitize-recover). The sanitizers' runtimes look these up by name.
extern "C" const char* __asan_default_options();
extern "C" const char* __ubsan_default_options();
// abort_on_error turns the halt into a call of abort, so the process ends by signal rather than
// with an ordinary exit code; detect_leaks adds a leak report at exit.
extern "C" const char* __asan_default_options() {
  return "halt_on_error=1:abort_on_error=1:detect_leaks=1";
}
// print_stacktrace adds a stack to each undefined-behaviour report, which is printed without one
// otherwise.
extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:abort_on_error=1:print_stacktrace=1";
}

namespace {

using Clock = std::chrono::steady_clock;

// With no flags, a run lasts 60 seconds with seed 1 and four workers, checks the rules every 15
// seconds, and removes its directory when nothing was found.
struct Options {
  double seconds = 60;
  uint64_t seed = 1;
  int threads = 4;
  double check_every = 15;
  bool keep = false;
};

// Flags are read left to right, and a repeated flag overrides an earlier one. A numeric flag
// counts only when a value follows and the strto* call consumes all of it, so "--threads 4x" or a
// trailing "--seed" prints the usage and yields nullopt, which main turns into status 2.
std::optional<Options> parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // next moves i past the value it returns, so that value is not read again as a flag; at the
    // last argument it returns nullptr without moving.
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--keep") {
      o.keep = true;
      continue;
    }
    if ((a == "--seconds" || a == "--seed" || a == "--threads" || a == "--check-every") &&
        (v = next()) != nullptr) {
      char* end = nullptr;
      if (a == "--seconds") o.seconds = std::strtod(v, &end);
      if (a == "--seed") o.seed = std::strtoull(v, &end, 10);
      if (a == "--threads") o.threads = static_cast<int>(std::strtol(v, &end, 10));
      if (a == "--check-every") o.check_every = std::strtod(v, &end);
      // An empty value leaves end at its start, where *end is '\0', so it passes this test and
      // parses as 0.
      if (end != nullptr && *end == '\0') continue;
    }
    std::fprintf(stderr,
                 "usage: %s [--seconds N] [--seed S] [--threads T] [--check-every N] [--keep]\n",
                 argv[0]);
    return std::nullopt;
  }
  // A thread count of zero or less is raised to one worker; seconds and check-every are taken as
  // given.
  if (o.threads < 1) o.threads = 1;
  return o;
}

// Valid UTF-8 as the JSON reader takes it (no overlong forms, no
// surrogates).
bool valid_utf8(const std::string& s) {
  // dump with the default strict handler throws on bytes that are not valid UTF-8; the text is
  // discarded, and only whether it threw matters.
  try {
    (void)nlohmann::json(s).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

// A rejection text with its digits folded, for counting kinds of errors.
std::string error_kind(std::string text) {
  // The text is cut first, so at most 90 characters are folded. Each run of digits becomes one
  // '#', and each control or non-ASCII byte becomes '?'. For example, "order 12 not found" and
  // "order 345 not found" both give "order # not found" and count as one kind.
  if (text.size() > 90) text = text.substr(0, 90) + "...";
  std::string out;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (out.empty() || out.back() != '#') out += '#';
    } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
      out += '?';
    } else {
      out += c;
    }
  }
  return out;
}

// calls always equals resolved plus rejected, because examine bumps exactly one of the two per
// call, including replies that are not JSON.
struct CommandStats {
  uint64_t calls = 0;
  uint64_t resolved = 0;
  uint64_t rejected = 0;
  std::map<std::string, uint64_t> errors;  // kind of rejection -> count
};

// One run's shared state. Workers fill per-thread stats and merge them under mutex_ when they end.
// The checker thread runs check_now on a timer, and findings_ gathers failures from every thread.
// stop ends every loop, and halt also wakes the checker from its wait.
class Run {
 public:
  Run(const Options& o, AppHandle app, std::filesystem::path dir)
      : options_(o), app_(std::move(app)), dir_(std::move(dir)) {}

  void worker(int index);
  void checker();
  bool check_now(const char* when);
  void finding(const std::string& what);
  void report(const SyncStandIn& stand_in, double elapsed);
  bool failed() const { return !findings_.empty(); }
  // Notifying under mutex_ keeps the checker from missing the wakeup between testing stop in its
  // predicate and starting to wait.
  void halt() {
    stop = true;
    std::lock_guard<std::mutex> lock(mutex_);
    stop_cv_.notify_all();
  }
  std::atomic<bool> stop{false};
  Clock::time_point deadline;

 private:
  // The reply channel fills this on whichever thread replies, and the worker reads it after
  // waiting on done.
  struct Reply {
    bool done = false;
    bool resolved = false;
    std::string json;
  };
  void examine(const CommandShape& shape, const std::optional<nlohmann::json>& args,
               const Reply& reply, CommandStats& stats, int index, uint64_t n);

  Options options_;
  AppHandle app_;
  std::filesystem::path dir_;
  IdPool ids_;
  std::mutex mutex_;
  std::condition_variable stop_cv_;
  std::map<std::string, CommandStats> stats_;
  std::vector<std::string> findings_;
  // These three counters are written under mutex_. calls_ is atomic instead, because check_now
  // prints it while workers still count.
  uint64_t invalid_utf8_replies_ = 0;
  uint64_t unknown_names_ = 0;
  uint64_t checks_ = 0;
  std::atomic<uint64_t> calls_{0};
  Clock::time_point start_ = Clock::now();
};

// Keeps the first 200 findings for the report but prints each one at once, cut to 2000 characters.
// failed() becomes true with the first finding, which makes the exit status 1.
void Run::finding(const std::string& what) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (findings_.size() < 200) findings_.push_back(what);
  std::fprintf(stderr, "FINDING: %s\n", what.substr(0, 2000).c_str());
}

// The replace handler shows invalid UTF-8 in the generated arguments as replacement characters
// instead of throwing. ensure_ascii is on, so the text stays ASCII.
std::string describe_call(const CommandShape& shape, const std::optional<nlohmann::json>& args,
                          int index, uint64_t n) {
  std::string text = args ? args->dump(-1, ' ', true, nlohmann::json::error_handler_t::replace)
                          : std::string("<bytes>");
  if (text.size() > 600) text = text.substr(0, 600) + "...";
  return "thread " + std::to_string(index) + " call " + std::to_string(n) + ": " + shape.name +
         " " + text;
}

void Run::worker(int index) {
  // Each worker's generator gets a seed derived from the run seed and its index; for example, seed
  // 1 and thread 2 give 1000005. Each thread's argument stream therefore repeats for a given seed,
  // though the interleaving of threads does not.
  ArgumentGenerator gen(options_.seed * 1000003 + static_cast<uint64_t>(index), ids_,
                        dir_ / "backups");
  // Stats go to a thread-local map and are merged once at the end, so most calls need no shared
  // lock.
  std::map<std::string, CommandStats> local;
  // This stream is separate from the generator's, so the unknown-name turns do not shift the
  // sequence of arguments.
  std::mt19937_64 names(options_.seed ^ (0x9e3779b97f4a7c15ULL * (index + 1)));
  for (uint64_t n = 0; !stop && Clock::now() < deadline; ++n) {
    // Now and then a name that no command has: it must not be handled.
    if (names() % 200 == 0) {
      const std::string odd[] = {
          "GET_USERS", "get_users ", "", "get_user", std::string("greet\0", 6), "Greet"};
      CommandCall call;
      call.name = odd[names() % std::size(odd)];
      bool replied = false;
      // The name counts as handled if dispatch_command returns true or if anything calls the reply
      // channel.
      call.reply = ReplyChannel([&](bool, std::string) { replied = true; });
      if (dispatch_command(app_, call) || replied)
        finding("the unknown name \"" + call.name + "\" was handled");
      std::lock_guard<std::mutex> lock(mutex_);
      unknown_names_++;
      // This turn counts only in unknown_names_, not in calls_ or in any command's stats.
      continue;
    }
    const CommandShape& shape = gen.pick();
    std::optional<nlohmann::json> args = gen.arguments(shape);
    // The lock, the condition variable and the Reply are shared with the channel, so a reply that
    // comes after the worker stopped waiting still writes into live objects.
    auto slot = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
    auto reply = std::make_shared<Reply>();
    CommandCall call;
    call.name = shape.name;
    call.args = args;
    call.reply = ReplyChannel([slot, reply](bool resolved, std::string json) {
      std::lock_guard<std::mutex> lock(slot->first);
      reply->done = true;
      reply->resolved = resolved;
      reply->json = std::move(json);
      slot->second.notify_all();
    });
    // On a false return no reply is expected, so the loop does not wait.
    if (!dispatch_command(app_, call)) {
      finding("not handled: " + describe_call(shape, args, index, n));
      continue;
    }
    {
      std::unique_lock<std::mutex> lock(slot->first);
      // The longest a call may take: a sync post's 30 s bound, with room.
      if (!slot->second.wait_for(lock, std::chrono::seconds(120), [&] { return reply->done; })) {
        finding("no reply within 120 s: " + describe_call(shape, args, index, n));
        stop = true;
        break;
      }
    }
    examine(shape, args, *reply, local[shape.name], index, n);
  }
  // Merging happens once per worker, after its loop, and only under mutex_, because the other
  // workers merge into the same stats_.
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [name, s] : local) {
    CommandStats& all = stats_[name];
    all.calls += s.calls;
    all.resolved += s.resolved;
    all.rejected += s.rejected;
    for (auto& [kind, count] : s.errors) all.errors[kind] += count;
  }
}

// Counts the reply first and then checks it. The reply must be JSON unless it only echoes invalid
// UTF-8, and a rejection must be a string free of fault texts. A resolved reply can feed the id
// pool, reset it, or name a backup file to delete.
void Run::examine(const CommandShape& shape, const std::optional<nlohmann::json>& args,
                  const Reply& reply, CommandStats& stats, int index, uint64_t n) {
  stats.calls++;
  calls_++;
  (reply.resolved ? stats.resolved : stats.rejected)++;
  // accept fails both on malformed JSON and on invalid UTF-8. valid_utf8 tells the two apart:
  // valid text that still does not parse is a finding, while the rest is only counted.
  if (!nlohmann::json::accept(reply.json)) {
    // Texts stored from invalid UTF-8 come back as they went in.
    if (valid_utf8(reply.json)) {
      finding("reply is not JSON: " + reply.json.substr(0, 200) + " for " +
              describe_call(shape, args, index, n));
    } else {
      std::lock_guard<std::mutex> lock(mutex_);
      invalid_utf8_replies_++;
    }
    return;
  }
  nlohmann::json value = nlohmann::json::parse(reply.json);
  if (!reply.resolved) {
    if (!value.is_string()) {
      finding("rejection is not a string: " + reply.json.substr(0, 200));
      return;
    }
    std::string text = value.get<std::string>();
    // Texts that only a fault can produce: a poisoned lock, an escaped
    // exception, an amount that came back as a REAL, SQLite's overflow.
    const char* faults[] = {"Failed to acquire lock",   "[json.exception",  "stopped abnormally",
                            "Invalid column type Real", "integer overflow", "std::"};
    // Each fault text found adds its own finding, so one rejection can add several.
    for (const char* f : faults)
      if (text.find(f) != std::string::npos)
        finding("rejected with \"" + text.substr(0, 300) +
                "\": " + describe_call(shape, args, index, n));
    // A rejection is counted by kind even when it was also a finding.
    stats.errors[error_kind(text)]++;
    return;
  }
  // A resolved creating command whose reply is a bare integer gives the new row's id; any other
  // reply leaves the pool as it is.
  if (shape.creates != Table::kNone && value.is_number_integer())
    ids_.saw(shape.creates, value.get<int64_t>());
  // Calls generated from the old highest ids can still name rows that are now gone.
  if (std::string_view(shape.name) == "clear_database_data") ids_.reset();
  if (std::string_view(shape.name) == "backup_database" && value.is_string()) {
    std::error_code ignored;  // the copies would fill the disk
    std::filesystem::remove(value.get<std::string>(), ignored);
  }
}

// Holds the DbState lock for the whole check, so commands that need the lock wait until it ends. A
// lock that cannot be taken is itself a finding. Returns true only when every rule holds.
bool Run::check_now(const char* when) {
  auto* state = app_->lookup_managed_state<DbState>();
  auto guard = state->lock();
  if (!guard) {
    finding(std::string("check ") + when + ": " + guard.error());
    return false;
  }
  auto began = Clock::now();
  std::vector<std::string> broken = check_database(guard->conn());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    checks_++;
  }
  std::printf("[%4.0f s] %llu calls; check %s took %.1f s: %s\n",
              std::chrono::duration<double>(began - start_).count(),
              static_cast<unsigned long long>(calls_.load()), when,
              std::chrono::duration<double>(Clock::now() - began).count(),
              broken.empty() ? "all rules hold" : "RULES BROKEN");
  std::fflush(stdout);
  for (const std::string& b : broken) finding(std::string("check ") + when + ": " + b);
  return broken.empty();
}

// Checks run on a fixed schedule counted from the checker's start, every check_every seconds (with
// 15, at 15, 30 and 45 s). A check that overruns leaves the next time already past, so the next
// check starts at once. The wait never passes the deadline and ends early on halt.
void Run::checker() {
  auto next = Clock::now();
  while (!stop && Clock::now() < deadline) {
    next += std::chrono::milliseconds(static_cast<int64_t>(options_.check_every * 1000));
    {
      std::unique_lock<std::mutex> lock(mutex_);
      stop_cv_.wait_until(lock, std::min(next, deadline), [&] { return stop.load(); });
    }
    // A wake at the deadline or by halt does not check here; main runs the final check once the
    // checker has joined.
    if (stop || Clock::now() >= deadline) break;
    // A broken rule stops the whole run, so no further calls pile onto the state the check
    // reported.
    if (!check_now("during the run")) stop = true;
  }
}

// Runs after every thread has joined, so it reads stats_ and the counters without the lock.
// stats_[s.name] inserts empty stats for commands never called, which print as zeros.
void Run::report(const SyncStandIn& stand_in, double elapsed) {
  uint64_t calls = 0;
  std::printf("%-26s %9s %9s %9s\n", "command", "calls", "resolved", "rejected");
  for (const CommandShape& s : command_shapes()) {
    const CommandStats& st = stats_[s.name];
    calls += st.calls;
    std::printf("%-26s %9llu %9llu %9llu\n", s.name, static_cast<unsigned long long>(st.calls),
                static_cast<unsigned long long>(st.resolved),
                static_cast<unsigned long long>(st.rejected));
  }
  std::printf("\nrejections by kind (top 3 per command):\n");
  for (const CommandShape& s : command_shapes()) {
    std::vector<std::pair<uint64_t, std::string>> kinds;
    for (const auto& [k, c] : stats_[s.name].errors) kinds.emplace_back(c, k);
    // Sorting the (count, kind) pairs in reverse puts the largest counts first, and breaks ties by
    // kind in reverse order.
    std::sort(kinds.rbegin(), kinds.rend());
    for (size_t i = 0; i < kinds.size() && i < 3; ++i)
      std::printf("  %-24s %8llu  %s\n", s.name, static_cast<unsigned long long>(kinds[i].first),
                  kinds[i].second.c_str());
  }
  std::printf(
      "\nseed %llu, %d threads, %.0f s: %llu calls (%.0f/s), %llu unknown names, %llu "
      "replies echoing invalid UTF-8, %llu sync posts (%llu unexpected), %llu checks\n",
      static_cast<unsigned long long>(options_.seed), options_.threads, elapsed,
      static_cast<unsigned long long>(calls), elapsed > 0 ? calls / elapsed : 0.0,
      static_cast<unsigned long long>(unknown_names_),
      static_cast<unsigned long long>(invalid_utf8_replies_),
      static_cast<unsigned long long>(stand_in.requests()),
      static_cast<unsigned long long>(stand_in.unexpected()),
      static_cast<unsigned long long>(checks_));
  std::printf("findings: %zu\n", findings_.size());
  for (const std::string& f : findings_) std::printf("  %s\n", f.substr(0, 2000).c_str());
}

// mkdtemp replaces the X's in place and creates the directory; an empty path tells main that it
// failed, with errno left for perror.
std::filesystem::path make_temp_dir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "brovan-fuzz-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) return {};
  return tmpl;
}

}  // namespace

int main(int argc, char** argv) {
  auto options = parse_options(argc, argv);
  if (!options) return 2;
  std::filesystem::path dir = make_temp_dir();
  if (dir.empty()) {
    std::perror("mkdtemp");
    return 2;
  }
  // Each worker's generator is given this directory as its backup root.
  std::filesystem::create_directories(dir / "backups");
  int status = 0;
  {
    SyncStandIn stand_in(options->seed, 4);
    if (stand_in.base_url().empty()) {
      std::fprintf(stderr, "the sync stand-in could not listen\n");
      return 2;
    }
    // Read once by the settings, before the first command.
    setenv("BROVAN_SYNC_SERVICE_URL", stand_in.base_url().c_str(), 1);

    // The App's directory callback always returns the temporary directory, so init_database
    // creates the database there.
    auto app =
        std::make_shared<App>([dir]() -> CommandResult<std::filesystem::path> { return dir; },
                              std::make_shared<TaskRuntime>(4));
    auto conn = init_database(*app);
    if (!conn) {
      std::fprintf(stderr, "init_database: %s\n", conn.error().c_str());
      return 2;
    }
    // Commands and check_now reach the connection through this DbState.
    app->manage_state(std::make_unique<DbState>(std::move(*conn)));

    Run run(*options, app, dir);
    auto start = Clock::now();
    // deadline is set before any thread starts, because workers and the checker read it without a
    // lock.
    run.deadline = start + std::chrono::milliseconds(static_cast<int64_t>(options->seconds * 1000));
    std::printf("fuzzing %s for %.0f s, seed %llu, %d threads\n", dir.c_str(), options->seconds,
                static_cast<unsigned long long>(options->seed), options->threads);
    std::fflush(stdout);
    std::vector<std::thread> threads;
    for (int i = 0; i < options->threads; ++i) threads.emplace_back([&run, i] { run.worker(i); });
    std::thread checker([&run] { run.checker(); });
    for (auto& t : threads) t.join();
    // Workers end on their own at the deadline or on stop; halt then wakes the checker so it does
    // not sleep until its next time.
    run.halt();
    checker.join();
    // The final check runs after every thread has joined, so nothing else holds the database. Its
    // result reaches the exit status only through findings.
    run.check_now("at the end");
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    run.report(stand_in, elapsed);
    status = run.failed() ? 1 : 0;
  }
  if (status == 0 && !options->keep) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  } else {
    std::printf("database kept in %s\n", dir.c_str());
  }
  return status;
}
