// The 48 command names, for tests that go through every command.
#ifndef BROVAN_TESTS_SUPPORT_COMMAND_NAMES_H_
#define BROVAN_TESTS_SUPPORT_COMMAND_NAMES_H_

inline constexpr const char* kCommandNames[] = {
    "get_customers", "create_customer", "update_customer", "delete_customer", "create_order",
    "create_corporate_order", "create_dealer_order", "update_order", "delete_order",
    "get_order_by_id", "get_active_orders", "assign_to_designer", "update_order_status",
    "login_user", "get_users", "create_user", "update_user", "update_user_salary", "delete_user",
    "add_payment", "process_corporate_payment", "get_debts", "get_expenses", "create_expense",
    "delete_expense", "add_employee_payment", "get_employee_payments", "get_financial_report",
    "get_payments_summary", "get_financial_chart_data", "get_designer_stats", "get_services",
    "create_service", "delete_service", "get_materials", "create_material", "delete_material",
    "add_bom_to_service", "add_inventory_stock", "add_audit_log", "get_audit_logs",
    "register_device", "get_devices", "delete_device", "backup_database", "archive_old_orders",
    "clear_database_data", "greet"};

#endif  // BROVAN_TESTS_SUPPORT_COMMAND_NAMES_H_
