// Generated argument JSON for the 48 commands: the shapes of the command
// table, filled with plausible values and mixed with mutations (wrong types,
// missing and extra keys, 64-bit edge numbers, fractions, NaN-like strings,
// empty and 100 KB strings, invalid UTF-8, NULs, SQL metacharacters, odd and
// 10,000-element item lists, ids that exist and ids that do not).
#ifndef BROVAN_BENCH_FUZZ_ARGUMENTS_H_
#define BROVAN_BENCH_FUZZ_ARGUMENTS_H_

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

// The tables whose ids the generator aims at.
enum class Table {
  kNone,
  kCustomer,
  kOrder,
  kUser,
  kService,
  kMaterial,
  kExpense,
  kDevice,
  kCount
};

// The highest id seen per table, shared by every thread, so that generated
// ids mostly name rows that exist (and that other threads work on too).
class IdPool {
 public:
  IdPool() { reset(); }
  void saw(Table t, int64_t id);
  // Back to the rows of a new database (after clear_database_data, which
  // restarts the ids).
  void reset();
  int64_t high(Table t) const { return high_[static_cast<size_t>(t)].load(); }

 private:
  std::array<std::atomic<int64_t>, static_cast<size_t>(Table::kCount)> high_;
};

enum class Kind { kInt, kReal, kText, kOptText, kOptInt, kCartItems, kDealerItems };

// What a parameter means, for choosing values that reach past the decoder.
enum class Meaning {
  kPlain,
  kAmount,
  kId,
  kQuantity,
  kDays,
  kOrderPaymentType,
  kPaymentMethod,
  kSalaryType,
  kStatus,
  kFlowType,
  kRole,
  kCurrency,
  kUnit,
  kUsername,
  kPassword,
  kFolder,
};

struct Param {
  const char* key;
  Kind kind;
  Meaning meaning = Meaning::kPlain;
  Table table = Table::kNone;  // for kId
};

struct CommandShape {
  const char* name;
  std::vector<Param> params;
  double weight;                 // relative frequency
  Table creates = Table::kNone;  // the table whose new id the reply carries
};

// The 48 commands with their parameters in declared order.
const std::vector<CommandShape>& command_shapes();

class ArgumentGenerator {
 public:
  ArgumentGenerator(uint64_t seed, const IdPool& ids, std::filesystem::path backup_root);

  // Picks a command by weight.
  const CommandShape& pick();
  // The call's arguments; nullopt stands for a raw-bytes payload.
  std::optional<nlohmann::json> arguments(const CommandShape& shape);

 private:
  nlohmann::json value(const Param& p);
  nlohmann::json mutated();
  nlohmann::json integer(Meaning m, Table t);
  nlohmann::json real();
  std::string text(Meaning m);
  std::string odd_text();
  nlohmann::json items(bool dealer);
  nlohmann::json item(bool dealer);
  int64_t edge_integer();
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  size_t below(size_t n) { return static_cast<size_t>(rng_() % n); }

  std::mt19937_64 rng_;
  const IdPool& ids_;
  std::filesystem::path backup_root_;
  std::discrete_distribution<size_t> commands_;
};

#endif  // BROVAN_BENCH_FUZZ_ARGUMENTS_H_
