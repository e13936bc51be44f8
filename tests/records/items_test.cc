/*
 * Checks how cart_items_from_json and dealer_cart_items_from_json turn a JSON array into a list of
 * items. Each case goes through a helper that renders the reader's result as one string. The
 * helpers, cart and dealer, parse the text with nlohmann::json and call the reader. On failure
 * they return the reader's message after "error: ". On success they join every item into
 * "(a,b,c,d)" groups. Each test is a table of input and expected rendering, so a new case needs
 * only a new row. Expected error texts must match the reader's wording letter for letter.
 */
#include "records/items.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// The item as text, or "error: <reason>".
std::string cart(const char* elements) {
  // json::parse throws on malformed text. Every case below is valid JSON, so only the reader
  // decides between a list and an error.
  auto r = cart_items_from_json(json::parse(elements));
  // A false r carries the reader's message in error(). Prefixing it lets a table row expect a
  // failure as plain text, alongside successful renderings.
  if (!r) return "error: " + r.error();
  std::string out;
  for (const auto& i : *r) {
    // std::to_string prints a double with six decimals, so a quantity of 2.5 shows as 2.500000. An
    // absent unit prints "-" and an empty one prints nothing, which keeps the null and "" cases
    // apart.
    out += "(" + std::to_string(i.service_id) + "," + std::to_string(i.quantity) + "," +
           std::to_string(i.price) + "," + (i.unit ? *i.unit : "-") + ")";
  }
  return out;
}

// Same rendering as cart, but dealer items lead with their custom_name string where cart items
// have a numeric service_id.
std::string dealer(const char* elements) {
  auto r = dealer_cart_items_from_json(json::parse(elements));
  if (!r) return "error: " + r.error();
  std::string out;
  for (const auto& i : *r) {
    out += "(" + i.custom_name + "," + std::to_string(i.quantity) + "," +
           std::to_string(i.price) + "," + (i.unit ? *i.unit : "-") + ")";
  }
  return out;
}

}  // namespace

TEST(Items, CartItemCases) {
  struct Case {
    const char* elements;
    const char* read;
  };
  // Objects and four-element arrays are both read. Unknown keys are ignored, and with a repeated
  // key the later value wins ("price":1 then 2 gives 2). Integers must fit i64:
  // -9223372036854775808 is taken, but 9223372036854775808 is refused. price accepts only
  // integers, even 3000.0. A wrong-typed price is reported ahead of a wrong-typed service_id or
  // quantity, and ahead of a missing field. In array form an element's type is checked before the
  // extra-length error. One bad element fails the whole list.
  const Case cases[] = {
      {R"([{"service_id":4,"quantity":2,"price":3000}])", "(4,2.000000,3000,-)"},
      {R"([{"service_id":4,"quantity":2,"price":3000,"unit":null}])", "(4,2.000000,3000,-)"},
      {R"([{"service_id":4,"quantity":2.5,"price":3000,"unit":"kv.m"}])", "(4,2.500000,3000,kv.m)"},
      {R"([{"service_id":4,"quantity":2,"price":3000,"unit":""}])", "(4,2.000000,3000,)"},
      {R"([{"service_id":4,"quantity":1,"price":1,"name":"x","service_name":7}])",
       "(4,1.000000,1,-)"},
      {R"([{"service_id":-4,"quantity":-1,"price":-9223372036854775808}])",
       "(-4,-1.000000,-9223372036854775808,-)"},
      {R"([{"service_id":4,"quantity":1,"price":1,"price":2}])", "(4,1.000000,2,-)"},
      {R"([{"service_id":4,"quantity":2,"price":3000.0}])",
       "error: invalid type: floating point `3000.0`, expected i64"},
      {R"([{"quantity":2,"price":"3000"}])", "error: invalid type: string \"3000\", expected i64"},
      {R"([{"service_id":"4","quantity":true,"price":1.5}])",
       "error: invalid type: floating point `1.5`, expected i64"},
      {R"([{"service_id":1,"quantity":true,"price":1}])",
       "error: invalid type: boolean `true`, expected f64"},
      {R"([{"service_id":1,"quantity":1,"price":1,"unit":5}])",
       "error: invalid type: integer `5`, expected a string"},
      {R"([{"service_id":18446744073709551615,"quantity":1,"price":1}])",
       "error: invalid value: integer `18446744073709551615`, expected i64"},
      {R"([{"service_id":9223372036854775808,"quantity":1,"price":1}])",
       "error: invalid value: integer `9223372036854775808`, expected i64"},
      {R"([{"quantity":1,"price":1}])", "error: missing field `service_id`"},
      {R"([{"service_id":1,"price":1}])", "error: missing field `quantity`"},
      {R"([{"service_id":1,"quantity":1}])", "error: missing field `price`"},
      {R"([{}])", "error: missing field `service_id`"},
      {R"([[4,1.5,3000,"dona"]])", "(4,1.500000,3000,dona)"},
      {R"([[4,1.5,3000,null]])", "(4,1.500000,3000,-)"},
      {R"([[4,1.5,3000]])", "error: invalid length 3, expected struct CartItem with 4 elements"},
      {R"([[]])", "error: invalid length 0, expected struct CartItem with 4 elements"},
      {R"([[4,1.5,3000,null,7]])", "error: invalid length 5, expected fewer elements in array"},
      {R"([["4",1.5,3000,null,7]])", "error: invalid type: string \"4\", expected i64"},
      {R"([[4,[],3000,null]])", "error: invalid type: sequence, expected f64"},
      {R"([[4,1,{},null]])", "error: invalid type: map, expected i64"},
      {R"([{"service_id":1,"quantity":1,"price":1},{"service_id":2,"quantity":1,"price":1},"x"])",
       "error: invalid type: string \"x\", expected struct CartItem"},
      {R"([null])", "error: invalid type: null, expected struct CartItem"},
      {R"([7])", "error: invalid type: integer `7`, expected struct CartItem"},
      {R"([])", ""},
      {R"([[1,1,1,null],{"service_id":2,"quantity":0,"price":0}])",
       "(1,1.000000,1,-)(2,0.000000,0,-)"},
  };
  // Streaming the input after the comparison names the failing row, since all rows share one test.
  for (const auto& c : cases) EXPECT_EQ(cart(c.elements), c.read) << c.elements;
}

TEST(Items, DealerCartItemCases) {
  struct Case {
    const char* elements;
    const char* read;
  };
  // Unlike unit, custom_name is required and may not be null. The expected texts name
  // DealerCartItem, so the error wording follows the item type.
  const Case cases[] = {
      {R"([{"custom_name":"Stend","quantity":2,"price":50}])", "(Stend,2.000000,50,-)"},
      {R"([{"custom_name":"","quantity":2,"price":50,"unit":"m"}])", "(,2.000000,50,m)"},
      {R"([{"custom_name":null,"quantity":2,"price":50}])",
       "error: invalid type: null, expected a string"},
      {R"([{"custom_name":12,"quantity":2,"price":50}])",
       "error: invalid type: integer `12`, expected a string"},
      // custom_name sorts first, then price, then quantity.
      {R"([{"custom_name":1,"quantity":"a","price":1.5}])",
       "error: invalid type: integer `1`, expected a string"},
      {R"([{"custom_name":"a","quantity":"a","price":1.5}])",
       "error: invalid type: floating point `1.5`, expected i64"},
      {R"([{"quantity":1,"price":1}])", "error: missing field `custom_name`"},
      {R"([["Stend",1.5,3000,"dona"]])", "(Stend,1.500000,3000,dona)"},
      {R"([["Stend",1.5]])",
       "error: invalid length 2, expected struct DealerCartItem with 4 elements"},
      {R"([["Stend",1,1,null,null]])", "error: invalid length 5, expected fewer elements in array"},
      {R"([true])", "error: invalid type: boolean `true`, expected struct DealerCartItem"},
  };
  for (const auto& c : cases) EXPECT_EQ(dealer(c.elements), c.read) << c.elements;
}

// A cart item may also carry custom_name. A string is kept, but a non-string such as 7 leaves it
// empty instead of failing the read, unlike unit, where 5 is an error.
TEST(Items, CartItemObjectKeepsAStringCustomName) {
  auto r = cart_items_from_json(json::parse(
      R"([{"service_id":0,"quantity":1,"price":5,"custom_name":"Stend"},
          {"service_id":0,"quantity":1,"price":5,"custom_name":7}])"));
  // ASSERT stops the test before (*r) is indexed if the read failed.
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)[0].custom_name, "Stend");
  EXPECT_FALSE((*r)[1].custom_name.has_value());
}
