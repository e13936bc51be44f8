// Reading the order items of a command's `items` argument. Each element is
// a JSON object or a four-element array in field order.
#ifndef BROVAN_RECORDS_ITEMS_H_
#define BROVAN_RECORDS_ITEMS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/command_result.h"

struct CartItem {
  int64_t service_id = 0;
  double quantity = 0;
  int64_t price = 0;
  std::optional<std::string> unit;
  // Kept when an edited order's item object carries a string under
  // custom_name, so that an edit does not drop the names of free-named
  // items. Never a reason to refuse an item.
  std::optional<std::string> custom_name;
};

struct DealerCartItem {
  std::string custom_name;
  double quantity = 0;
  int64_t price = 0;
  std::optional<std::string> unit;
};

const char* cart_item_expecting();         // "struct CartItem"
const char* dealer_cart_item_expecting();  // "struct DealerCartItem"

CommandResult<CartItem> cart_item_from_object(const nlohmann::json& obj);
CommandResult<CartItem> cart_item_from_array(const nlohmann::json& arr);
CommandResult<DealerCartItem> dealer_cart_item_from_object(const nlohmann::json& obj);
CommandResult<DealerCartItem> dealer_cart_item_from_array(const nlohmann::json& arr);

// `elements` must be a JSON array. Gives the items in array order, or the
// reason of the first element that fails.
CommandResult<std::vector<CartItem>> cart_items_from_json(const nlohmann::json& elements);
CommandResult<std::vector<DealerCartItem>> dealer_cart_items_from_json(
    const nlohmann::json& elements);

#endif  // BROVAN_RECORDS_ITEMS_H_
