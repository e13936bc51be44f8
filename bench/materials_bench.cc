// get_materials over 1,000 materials with a ledger of 200,000 rows and then
// of 2,000,000 rows. Stock is summed from the ledger on every call, so the
// time should grow with the ledger and no faster: the (material_id, type)
// index keeps each material's two sums to its own rows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/catalogue.h"
#include "support/test_app.h"

namespace {

constexpr int kMaterials = 1000;
constexpr int kRuns = 7;

using Clock = std::chrono::steady_clock;

// Fills the ledger up to `rows` rows: two receipts for every consumption,
// spread evenly over the materials.
void grow_ledger(TestApp& t, int64_t rows) {
  auto conn = t.raw();
  int64_t have = conn.query_int("SELECT COUNT(*) FROM inventory_transactions").value_or(0);
  auto r = conn.execute(
      "WITH RECURSIVE n(i) AS (SELECT ?1 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?2) "
      "INSERT INTO inventory_transactions (material_id, quantity, type, related_order_id) "
      "SELECT i % 1000 + 1, 1.5, CASE WHEN i % 3 = 0 THEN 'chiqim' ELSE 'kirim' END, NULL FROM n",
      {have, rows});
  if (!r) std::fprintf(stderr, "ledger: %s\n", r.error().c_str());
}

// The median time of one get_materials call, in milliseconds.
double median_ms(TestApp& t) {
  std::vector<double> runs;
  for (int i = 0; i < kRuns; ++i) {
    auto start = Clock::now();
    auto list = get_materials(t.state());
    auto end = Clock::now();
    if (!list || list->size() != kMaterials) std::fprintf(stderr, "unexpected listing\n");
    runs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

}  // namespace

int main() {
  TestApp t;
  {
    auto conn = t.raw();
    (void)conn.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
        "INSERT INTO materials (name, unit) SELECT 'Material ' || i, 'kv.m' FROM n");
  }
  grow_ledger(t, 200000);
  double small = median_ms(t);
  std::printf("get_materials, %d materials, 200000 ledger rows: %.2f ms (median of %d)\n",
              kMaterials, small, kRuns);
  grow_ledger(t, 2000000);
  double large = median_ms(t);
  std::printf("get_materials, %d materials, 2000000 ledger rows: %.2f ms (median of %d)\n",
              kMaterials, large, kRuns);
  std::printf("ratio for 10x the ledger: %.2f (linear growth is about 10)\n", large / small);
  return 0;
}
