#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

#include "app_config/app_context.h"
#include "command_interface/dispatcher.h"
#include "commands/maintenance.h"
#include "db/database.h"
#include "db/db_state.h"
#include "lib/allocator.h"
#include "lib/startup_trace.h"
#include "shell/app_builder.h"
#include "shell/embedded_pages.h"
#include "shell/window.h"
#include "startup.h"

namespace {

constexpr size_t kContextStackBytes = 8 * 1024 * 1024;

struct ContextJob {
  PageTable pages;
  std::optional<AppContext> context;
};

void* context_thread_main(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  pthread_setname_np(pthread_self(), "gen-app-context");
  try {
    job->context.emplace(app_context_entry(job->pages));
  } catch (...) {
    // Nothing may unwind across the thread: say so and end at once.
    std::fputs(
        "thread 'gen-app-context' panicked: the generated application context "
        "panicked during creation\n",
        stderr);
    std::fflush(stderr);
    _exit(kFatalExitCode);
  }
  return nullptr;
}

// Builds the context on a named thread with an 8 MiB stack and waits for it.
AppContext build_context_on_thread(PageTable pages) {
  ContextJob job{pages, std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStackBytes);
  pthread_t thread;
  int err = pthread_create(&thread, &attr, context_thread_main, &job);
  pthread_attr_destroy(&attr);
  if (err != 0)
    fatal_error(std::string("unable to create thread with 8MiB stack: ") + std::strerror(err));
  pthread_join(thread, nullptr);
  return std::move(*job.context);
}

}  // namespace

void fatal_error(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  _exit(kFatalExitCode);
}

CommandResult<void> setup_app(const AppHandle& app) {
  auto conn = init_database(*app);
  if (!conn) fatal_error("Failed to initialize database: " + conn.error());
  // Only one run of this account's gets here, so no backup of ours is
  // under way: what a copy left in progress is a leftover.
  tidy_backups_folder(*app);
  app->manage_state(std::make_unique<DbState>(std::move(*conn)));
  // Only the users commands wait for it; the rest run at once.
  write_pending_admin_password(*app->lookup_managed_state<DbState>());
  return {};
}

int main() {
  trace_startup("main");
  // Everything the process creates (the data folder, the database, backup
  // folders) is its user's alone.
  ::umask(077);
  tune_allocator();
  // Argon2id takes longer than the database's whole preparation: under way
  // now, it is ready by the time the seeds write it.
  start_admin_password_hash();
  try {
    AppBuilder builder = new_app_builder();
    builder.setup = setup_app;
    add_plugin(builder, build_updater_plugin());
    add_plugin(builder, build_opener_plugin(true));
    builder.command_handler = dispatch_command;
    AppContext context = build_context_on_thread(embedded_page_table());
    trace_startup("context-built");
    // Returns when the window is closed, or at once when this account's
    // application was already running and has been brought forward.
    auto r = run_app(std::move(builder), std::move(context));
    if (!r) fatal_error("error while running application: " + r.error());
  } catch (const std::exception& e) {
    fatal_error(std::string("the application panicked: ") + e.what());
  } catch (...) {
    fatal_error("the application panicked");
  }
  return 0;
}
