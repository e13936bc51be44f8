#include "commands/catalogue.h"

// TEMPORARY: replaced by the real bodies.

CommandResult<std::vector<Service>> get_services(DbState&) { return fail("get_services: not built yet"); }
CommandResult<int64_t> create_service(DbState&, std::string, int64_t) { return fail("create_service: not built yet"); }
CommandResult<void> delete_service(DbState&, int64_t) { return fail("delete_service: not built yet"); }
CommandResult<std::vector<Material>> get_materials(DbState&) { return fail("get_materials: not built yet"); }
CommandResult<int64_t> create_material(DbState&, std::string, std::string, double) { return fail("create_material: not built yet"); }
CommandResult<void> delete_material(DbState&, int64_t) { return fail("delete_material: not built yet"); }
CommandResult<void> add_bom_to_service(DbState&, int64_t, int64_t, double) { return fail("add_bom_to_service: not built yet"); }
CommandResult<void> add_inventory_stock(DbState&, int64_t, double) { return fail("add_inventory_stock: not built yet"); }
