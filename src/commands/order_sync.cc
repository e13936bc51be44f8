#include "commands/order_sync.h"

#include <curl/curl.h>
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "records/json_writer.h"
#include "lib/settings.h"
#include "lib/text_format.h"

namespace {

using Json = nlohmann::json;

Json text_or_null(const std::string& s) { return s.empty() ? Json(nullptr) : Json(s); }

Json items_array(const std::vector<SyncOrderItem>& items) {
  Json array = Json::array();
  for (const auto& item : items) {
    Json element = Json::object();
    element["name"] = item.name;
    element["quantity"] = item.quantity;
    element["unit"] = item.unit;
    array.push_back(std::move(element));
  }
  return array;
}

// Writes `v` compactly. Objects come out in their map's (sorted) key order.
void write_value(std::string& out, const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      out += "null";
      break;
    case Json::value_t::boolean:
      out += v.get<bool>() ? "true" : "false";
      break;
    case Json::value_t::number_integer:
      json::append_int(out, v.get<int64_t>());
      break;
    case Json::value_t::number_unsigned:
      out += std::to_string(v.get<uint64_t>());
      break;
    case Json::value_t::number_float:
      json::append_double(out, v.get<double>());
      break;
    case Json::value_t::string:
      json::append_string(out, v.get_ref<const std::string&>());
      break;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : v) {
        if (!first) out += ',';
        first = false;
        write_value(out, element);
      }
      out += ']';
      break;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, element] : v.items()) {
        if (!first) out += ',';
        first = false;
        json::append_string(out, key);
        out += ':';
        write_value(out, element);
      }
      out += '}';
      break;
    }
    case Json::value_t::binary:
      out += "null";  // never built here
      break;
  }
}

const char* reason_phrase(long status) {
  switch (status) {
    case 100:
      return "Continue";
    case 101:
      return "Switching Protocols";
    case 102:
      return "Processing";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 203:
      return "Non Authoritative Information";
    case 204:
      return "No Content";
    case 205:
      return "Reset Content";
    case 206:
      return "Partial Content";
    case 207:
      return "Multi-Status";
    case 208:
      return "Already Reported";
    case 226:
      return "IM Used";
    case 300:
      return "Multiple Choices";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 305:
      return "Use Proxy";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 407:
      return "Proxy Authentication Required";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 411:
      return "Length Required";
    case 412:
      return "Precondition Failed";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 416:
      return "Range Not Satisfiable";
    case 417:
      return "Expectation Failed";
    case 418:
      return "I'm a teapot";
    case 421:
      return "Misdirected Request";
    case 422:
      return "Unprocessable Entity";
    case 423:
      return "Locked";
    case 424:
      return "Failed Dependency";
    case 426:
      return "Upgrade Required";
    case 428:
      return "Precondition Required";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 451:
      return "Unavailable For Legal Reasons";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    case 505:
      return "HTTP Version Not Supported";
    case 506:
      return "Variant Also Negotiates";
    case 507:
      return "Insufficient Storage";
    case 508:
      return "Loop Detected";
    case 510:
      return "Not Extended";
    case 511:
      return "Network Authentication Required";
    default:
      return nullptr;
  }
}

// --- settings -------------------------------------------------------------

std::mutex settings_mutex;
std::optional<SyncPostSettings> settings_override;

// --- the HTTP client I/O thread ---------------------------------------------

// One post in flight: its own easy handle (the "client" of this post), the
// body it sends and the callback that learns how it ended.
struct Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  SyncPostDone done;
  char error[CURL_ERROR_SIZE] = {};
  long status = 0;  // set once the final status line and headers are in
  bool setup_failed = false;

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }
};

size_t discard_body(char*, size_t size, size_t count, void*) { return size * count; }

// Ends the exchange as soon as the final response's headers are complete:
// only the status is wanted, never the body.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (n == 2 && data[0] == '\r' && data[1] == '\n') {
    long code = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 200) {
      t->status = code;
      return 0;  // aborts the transfer; the outcome is the status above
    }
  }
  return n;
}

void finish(Transfer& t, CURLcode code) {
  SyncPostOutcome outcome;
  if (t.status != 0) {
    outcome.status = t.status;
  } else if (code == CURLE_OK) {
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &outcome.status);
  } else {
    outcome.transport_failure = true;
    outcome.error = t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(code));
  }
  if (!outcome.transport_failure && outcome.status == 0) {
    outcome.transport_failure = true;
    outcome.error = "no response status";
  }
  try {
    t.done(outcome);
  } catch (...) {
    // A callback's failure must not stop the thread that serves every post.
  }
}

class SyncClient {
 public:
  static SyncClient& instance() {
    static SyncClient client;
    return client;
  }

  void start(std::unique_ptr<Transfer> t) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      incoming_.push_back(std::move(t));
    }
    curl_multi_wakeup(multi_);
  }

  ~SyncClient() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    thread_.join();
    for (auto& t : running_) curl_multi_remove_handle(multi_, t->easy);
    running_.clear();
    incoming_.clear();
    curl_multi_cleanup(multi_);
  }

 private:
  SyncClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { run(); });
  }

  void run() {
    // A TLS write to a peer that has gone raises SIGPIPE in the writing
    // thread; blocked here, the write just fails and the post reports it.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (;;) {
      std::vector<std::unique_ptr<Transfer>> added;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        added.swap(incoming_);
      }
      for (auto& t : added) {
        if (t->setup_failed) {
          std::snprintf(t->error, sizeof t->error, "failed to create the HTTP client");
          finish(*t, CURLE_FAILED_INIT);
          continue;
        }
        if (curl_multi_add_handle(multi_, t->easy) != CURLM_OK) {
          finish(*t, CURLE_FAILED_INIT);
          continue;
        }
        running_.push_back(std::move(t));
      }
      int active = 0;
      curl_multi_perform(multi_, &active);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        CURLcode code = msg->data.result;
        curl_multi_remove_handle(multi_, easy);
        for (auto it = running_.begin(); it != running_.end(); ++it) {
          if ((*it)->easy != easy) continue;
          std::unique_ptr<Transfer> done = std::move(*it);
          running_.erase(it);
          finish(*done, code);
          break;
        }
      }
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  CURLM* multi_ = nullptr;
  std::mutex mutex_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<Transfer>> incoming_;
  std::vector<std::unique_ptr<Transfer>> running_;  // I/O thread only
  std::thread thread_;
};

}  // namespace

SyncOrderPayload build_assignment_payload(int64_t order_id, const DesignerAssignmentNotice& notice,
                                          const std::vector<SyncOrderItem>& items) {
  Json m = Json::object();
  m["id"] = order_id;
  m["customer_name"] = notice.customer_name;
  m["customer_phone"] = notice.customer_phone;
  m["total_amount"] = notice.total_amount;
  m["currency"] = notice.currency;
  m["designer_name"] = notice.designer_name;
  m["designer_telegram_id"] = notice.designer_telegram_id;
  m["deadline"] = notice.deadline;
  m["task_description"] = text_or_null(notice.task_description);
  m["status"] = "dizaynerga_yuborildi";
  m["items"] = items_array(items);
  return SyncOrderPayload{std::move(m)};
}

SyncOrderPayload build_status_payload(int64_t order_id, const std::string& status,
                                      const StatusChangeNotice& notice,
                                      const std::vector<SyncOrderItem>& items,
                                      const std::optional<std::string>& reason_for_rework) {
  Json m = Json::object();
  m["id"] = order_id;
  m["status"] = status;
  m["customer_name"] = notice.customer_name;
  m["customer_phone"] = notice.customer_phone;
  m["total_amount"] = notice.total_amount;
  m["currency"] = notice.currency;
  m["printer_name"] = text_or_null(notice.printer_name);
  m["printer_telegram_id"] = text_or_null(notice.printer_telegram_id);
  m["designer_name"] = text_or_null(notice.designer_name);
  m["designer_telegram_id"] = text_or_null(notice.designer_telegram_id);
  m["deadline"] = text_or_null(notice.deadline);
  m["task_description"] = text_or_null(notice.task_description);
  m["reason_for_rework"] = reason_for_rework ? Json(*reason_for_rework) : Json(nullptr);
  m["items"] = items_array(items);
  return SyncOrderPayload{std::move(m)};
}

std::string write_sync_payload(const SyncOrderPayload& payload) {
  std::string out;
  out.reserve(512);
  write_value(out, payload.object);
  return out;
}

std::string status_with_reason(long status) {
  const char* phrase = reason_phrase(status);
  return text::format("{} {}", status, phrase ? phrase : "<unknown status code>");
}

SyncPostSettings sync_post_settings() {
  std::lock_guard<std::mutex> lock(settings_mutex);
  if (settings_override) return *settings_override;
  SyncPostSettings s;
  s.base_url = settings().sync_service_base_url;
  return s;
}

void set_sync_post_settings_for_testing(std::optional<SyncPostSettings> s) {
  std::lock_guard<std::mutex> lock(settings_mutex);
  settings_override = std::move(s);
}

void post_order_sync(const SyncOrderPayload& payload, SyncPostDone done) {
  post_order_sync_text(write_sync_payload(payload), std::move(done));
}

void post_order_sync_text(std::string body, SyncPostDone done) {
  SyncPostSettings s = sync_post_settings();
  SyncClient& client = SyncClient::instance();  // also initialises libcurl once
  auto t = std::make_unique<Transfer>();
  t->body = std::move(body);
  t->done = std::move(done);
  t->easy = curl_easy_init();
  if (t->easy) t->headers = curl_slist_append(nullptr, "Content-Type: application/json");
  // curl would add "Expect: 100-continue" to larger bodies; the message
  // carries no header of ours but the content type.
  if (t->headers) t->headers = curl_slist_append(t->headers, "Expect:");
  if (!t->easy || !t->headers) {
    // Reported from the I/O thread like every other outcome.
    t->setup_failed = true;
    client.start(std::move(t));
    return;
  }
  std::string url = s.base_url + "/api/sync_order";
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_POST, 1L);
  curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.data());
  curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, discard_body);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // A new client per post: no connection outlives its post.
  curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connect_timeout.count()));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(s.total_timeout.count()));
  client.start(std::move(t));
}
