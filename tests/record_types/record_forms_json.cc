// Writes the records' Forms to standard output as JSON, for the check of
// the pages' record types: each record with its page file and its fields in
// order, their kinds and page keys.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "records/records.h"

namespace {

template <typename M>
struct Kind;
template <>
struct Kind<int64_t> {
  static constexpr const char* name = "int";
};
template <>
struct Kind<double> {
  static constexpr const char* name = "real";
};
template <>
struct Kind<std::string> {
  static constexpr const char* name = "text";
};
template <>
struct Kind<std::optional<int64_t>> {
  static constexpr const char* name = "optInt";
};
template <>
struct Kind<std::optional<std::string>> {
  static constexpr const char* name = "optText";
};
template <typename T>
struct Kind<std::vector<T>> {
  static constexpr const char* name = "list";
  static constexpr std::string_view of = record::Form<T>::name;
};

template <typename R>
nlohmann::ordered_json form() {
  nlohmann::ordered_json fields = nlohmann::ordered_json::array();
  record::for_each_field<R>([&](const auto& f) {
    using M = typename std::remove_cvref_t<decltype(f)>::Member;
    nlohmann::ordered_json entry = {
        {"key", f.key()}, {"kind", Kind<M>::name}, {"pageKey", f.page_key}};
    if constexpr (requires { Kind<M>::of; }) entry["of"] = Kind<M>::of;
    fields.push_back(std::move(entry));
  });
  return {{"name", record::Form<R>::name},
          {"pageFile", record::Form<R>::page_file},
          {"fields", std::move(fields)}};
}

template <typename... R>
nlohmann::ordered_json all_forms(std::tuple<R...>*) {
  return nlohmann::ordered_json::array({form<R>()...});
}

}  // namespace

int main() {
  std::puts(all_forms(static_cast<record::AllRecords*>(nullptr)).dump(2).c_str());
  return 0;
}
