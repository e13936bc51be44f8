// Services, materials, bills of materials and stock receipts.
#ifndef BROVAN_COMMANDS_CATALOGUE_H_
#define BROVAN_COMMANDS_CATALOGUE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/records.h"
#include "lib/command_result.h"
#include "db/db_state.h"

CommandResult<std::vector<Service>> get_services(DbState& state);
CommandResult<int64_t> create_service(DbState& state, std::string name, int64_t price);
CommandResult<void> delete_service(DbState& state, int64_t id);
CommandResult<std::vector<Material>> get_materials(DbState& state);
CommandResult<int64_t> create_material(DbState& state, std::string name, std::string unit,
                                       double initial_quantity);
CommandResult<void> delete_material(DbState& state, int64_t id);
CommandResult<void> add_bom_to_service(DbState& state, int64_t service_id, int64_t material_id,
                                       double quantity);
CommandResult<void> add_inventory_stock(DbState& state, int64_t material_id, double quantity);

#endif  // BROVAN_COMMANDS_CATALOGUE_H_
