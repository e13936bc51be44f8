#include "command_interface/dispatcher.h"

#include <exception>
#include "lib/text_format.h"
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "command_interface/args.h"
#include "command_interface/async_commands.h"
#include "records/json_writer.h"
#include "records/records.h"
#include "commands/audit_devices.h"
#include "commands/cash_book.h"
#include "commands/catalogue.h"
#include "commands/customers.h"
#include "commands/maintenance.h"
#include "commands/orders.h"
#include "commands/payments.h"
#include "commands/reports.h"
#include "commands/users.h"

namespace {

using namespace args;

template <typename Kind>
struct Key {
  const char* name;
};

// Decodes the keyed parameters in declared order; the first failure wins
// and the later keys are not read.
template <typename... Kinds>
CommandResult<std::tuple<typename Kinds::type...>> decode_all(const CommandCall& call,
                                                              Key<Kinds>... keys) {
  std::tuple<std::optional<typename Kinds::type>...> slots;
  std::string error;
  auto names = std::make_tuple(keys.name...);
  bool ok = [&]<size_t... I>(std::index_sequence<I...>) {
    return ([&] {
      using Kind = std::tuple_element_t<I, std::tuple<Kinds...>>;
      auto r = decode_command_argument<Kind>(call, std::get<I>(names));
      if (!r) {
        error = std::move(r.error());
        return false;
      }
      std::get<I>(slots) = std::move(*r);
      return true;
    }() && ...);
  }(std::index_sequence_for<Kinds...>{});
  if (!ok) return fail(std::move(error));
  return std::apply(
      [](auto&... s) { return std::tuple<typename Kinds::type...>(std::move(*s)...); }, slots);
}

// The reply forms of the body values.
std::string reply_text(const std::string& s) {
  std::string out;
  json::append_string(out, s);
  return out;
}
std::string reply_text(int64_t n) {
  std::string out;
  json::append_int(out, n);
  return out;
}
template <typename T>
std::string reply_text(const T& record) {
  return to_json(record);
}

template <typename T>
void reply(CommandCall& call, CommandResult<T>&& result) {
  if (!result) {
    call.reply.reject_text(result.error());
  } else if constexpr (std::is_void_v<T>) {
    call.reply.resolve("null");
  } else {
    call.reply.resolve(reply_text(*result));
  }
}

// Looks up the state first, then decodes, then runs `body(state, values...)`.
template <typename Body, typename... Kinds>
void run(const AppHandle& app, CommandCall& call, Body body, Key<Kinds>... keys) {
  DbState* state = app->lookup_managed_state<DbState>();
  if (state == nullptr) {
    // The shell registers the state before it delivers any call.
    call.reply.reject_text("state not managed for field `state` on command `" + call.name + "`");
    return;
  }
  auto values = decode_all(call, keys...);
  if (!values) {
    call.reply.reject_text(values.error());
    return;
  }
  reply(call, std::apply([&](auto&&... v) { return body(*state, std::move(v)...); },
                         std::move(*values)));
}

using Handler = void (*)(const AppHandle&, CommandCall&);

#define BODY(fn) [](DbState& s, auto&&... v) { return fn(s, std::move(v)...); }

void invoke_get_customers(const AppHandle& a, CommandCall& c) { run(a, c, BODY(get_customers)); }
void invoke_create_customer(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(create_customer), Key<Text>{"name"}, Key<Text>{"phone"}, Key<OptText>{"address"},
      Key<OptText>{"notes"});
}
void invoke_update_customer(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(update_customer), Key<Int>{"id"}, Key<Text>{"name"}, Key<Text>{"phone"},
      Key<OptText>{"address"}, Key<OptText>{"notes"});
}
void invoke_delete_customer(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(delete_customer), Key<Int>{"id"});
}
void invoke_create_order(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(create_order), Key<Int>{"customerId"}, Key<CartItems>{"items"},
      Key<OptText>{"deadline"}, Key<OptInt>{"designerId"}, Key<OptText>{"taskDescription"},
      Key<OptText>{"paymentType"}, Key<OptText>{"debtDeadline"}, Key<OptInt>{"initialPayment"});
}
void invoke_create_corporate_order(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(create_corporate_order), Key<Int>{"customerId"}, Key<CartItems>{"items"},
      Key<OptText>{"deadline"}, Key<OptInt>{"designerId"}, Key<OptText>{"taskDescription"},
      Key<OptText>{"paymentType"}, Key<OptText>{"debtDeadline"}, Key<OptInt>{"initialPayment"});
}
void invoke_create_dealer_order(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(create_dealer_order), Key<Int>{"customerId"}, Key<DealerItems>{"items"},
      Key<Text>{"currency"}, Key<OptText>{"deadline"}, Key<OptInt>{"designerId"},
      Key<OptText>{"taskDescription"});
}
void invoke_update_order(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(update_order), Key<Int>{"orderId"}, Key<Int>{"customerId"},
      Key<CartItems>{"items"}, Key<OptText>{"deadline"}, Key<OptInt>{"designerId"},
      Key<OptText>{"taskDescription"});
}
void invoke_delete_order(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(delete_order), Key<Int>{"id"});
}
void invoke_get_order_by_id(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(get_order_by_id), Key<Int>{"orderId"});
}
void invoke_get_active_orders(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(get_active_orders));
}
void invoke_login_user(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(login_user), Key<Text>{"username"}, Key<Text>{"passwordHash"});
}
void invoke_get_users(const AppHandle& a, CommandCall& c) { run(a, c, BODY(get_users)); }
void invoke_create_user(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(create_user), Key<Text>{"username"}, Key<Text>{"passwordHash"},
      Key<Text>{"role"}, Key<Int>{"baseSalary"}, Key<OptText>{"telegramId"});
}
void invoke_update_user(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(update_user), Key<Int>{"id"}, Key<Text>{"username"},
      Key<OptText>{"passwordHash"}, Key<Text>{"role"}, Key<Int>{"baseSalary"},
      Key<OptText>{"telegramId"});
}
void invoke_update_user_salary(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(update_user_salary), Key<Int>{"id"}, Key<Int>{"baseSalary"});
}
void invoke_delete_user(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(delete_user), Key<Int>{"id"});
}
void invoke_add_payment(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(add_payment), Key<Int>{"orderId"}, Key<Int>{"amount"}, Key<Text>{"paymentType"});
}
void invoke_process_corporate_payment(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(process_corporate_payment), Key<Int>{"orderId"}, Key<Int>{"amount"},
      Key<Text>{"paymentType"});
}
void invoke_get_debts(const AppHandle& a, CommandCall& c) { run(a, c, BODY(get_debts)); }
void invoke_get_expenses(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(get_expenses), Key<OptInt>{"userId"}, Key<OptText>{"role"});
}
void invoke_create_expense(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(create_expense), Key<Int>{"amount"}, Key<Text>{"reason"}, Key<Text>{"type"},
      Key<OptInt>{"userId"});
}
void invoke_delete_expense(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(delete_expense), Key<Int>{"id"});
}
void invoke_add_employee_payment(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(add_employee_payment), Key<Int>{"userId"}, Key<Int>{"amount"},
      Key<Text>{"paymentType"}, Key<OptText>{"description"});
}
void invoke_get_employee_payments(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(get_employee_payments), Key<Int>{"userId"});
}
void invoke_get_financial_report(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(get_financial_report));
}
void invoke_get_payments_summary(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(get_payments_summary));
}
void invoke_get_financial_chart_data(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(get_financial_chart_data));
}
void invoke_get_designer_stats(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(get_designer_stats), Key<Int>{"designerId"});
}
void invoke_get_services(const AppHandle& a, CommandCall& c) { run(a, c, BODY(get_services)); }
void invoke_create_service(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(create_service), Key<Text>{"name"}, Key<Int>{"price"});
}
void invoke_delete_service(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(delete_service), Key<Int>{"id"});
}
void invoke_get_materials(const AppHandle& a, CommandCall& c) { run(a, c, BODY(get_materials)); }
void invoke_create_material(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(create_material), Key<Text>{"name"}, Key<Text>{"unit"},
      Key<Real>{"initialQuantity"});
}
void invoke_delete_material(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(delete_material), Key<Int>{"id"});
}
void invoke_add_bom_to_service(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(add_bom_to_service), Key<Int>{"serviceId"}, Key<Int>{"materialId"},
      Key<Real>{"quantity"});
}
void invoke_add_inventory_stock(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(add_inventory_stock), Key<Int>{"materialId"}, Key<Real>{"quantity"});
}
void invoke_add_audit_log(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(add_audit_log), Key<OptInt>{"userId"}, Key<Text>{"action"},
      Key<OptText>{"details"});
}
void invoke_get_audit_logs(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(get_audit_logs));
}
void invoke_register_device(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(register_device), Key<Text>{"deviceId"}, Key<Text>{"userAgent"});
}
void invoke_get_devices(const AppHandle& a, CommandCall& c) { run(a, c, BODY(get_devices)); }
void invoke_delete_device(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(delete_device), Key<Int>{"id"});
}
void invoke_archive_old_orders(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(archive_old_orders), Key<Int>{"daysOld"});
}
void invoke_clear_database_data(const AppHandle& a, CommandCall& c) {
  run(a, c, BODY(clear_database_data));
}

#undef BODY

// Takes the application handle instead of the state.
void invoke_backup_database(const AppHandle& a, CommandCall& c) {
  AppHandle app = clone_app_handle(a);
  auto values = decode_all(c, Key<Text>{"targetFolder"});
  if (!values) return c.reply.reject_text(values.error());
  reply(c, backup_database(app, std::move(std::get<0>(*values))));
}

void invoke_greet(const AppHandle&, CommandCall& c) {
  auto values = decode_all(c, Key<NameText>{"name"});
  if (!values) return c.reply.reject_text(values.error());
  c.reply.resolve(reply_text(text::format("Hello, {}! You've been greeted from the back end.",
                                         std::get<0>(*values))));
}

// The asynchronous commands: moved, unread, into a task.
void spawn_assign_to_designer(const AppHandle& a, CommandCall& c) {
  AppHandle app = clone_app_handle(a);
  a->spawn_command_future([app, call = std::move(c)]() mutable {
    invoke_assign_to_designer(std::move(app), std::move(call));
  });
}
void spawn_update_order_status(const AppHandle& a, CommandCall& c) {
  AppHandle app = clone_app_handle(a);
  a->spawn_command_future([app, call = std::move(c)]() mutable {
    invoke_update_order_status(std::move(app), std::move(call));
  });
}

const std::unordered_map<std::string_view, Handler>& command_table() {
  static const std::unordered_map<std::string_view, Handler> table = {
      {"get_customers", invoke_get_customers},
      {"create_customer", invoke_create_customer},
      {"update_customer", invoke_update_customer},
      {"delete_customer", invoke_delete_customer},
      {"create_order", invoke_create_order},
      {"create_corporate_order", invoke_create_corporate_order},
      {"create_dealer_order", invoke_create_dealer_order},
      {"update_order", invoke_update_order},
      {"delete_order", invoke_delete_order},
      {"get_order_by_id", invoke_get_order_by_id},
      {"get_active_orders", invoke_get_active_orders},
      {"assign_to_designer", spawn_assign_to_designer},
      {"update_order_status", spawn_update_order_status},
      {"login_user", invoke_login_user},
      {"get_users", invoke_get_users},
      {"create_user", invoke_create_user},
      {"update_user", invoke_update_user},
      {"update_user_salary", invoke_update_user_salary},
      {"delete_user", invoke_delete_user},
      {"add_payment", invoke_add_payment},
      {"process_corporate_payment", invoke_process_corporate_payment},
      {"get_debts", invoke_get_debts},
      {"get_expenses", invoke_get_expenses},
      {"create_expense", invoke_create_expense},
      {"delete_expense", invoke_delete_expense},
      {"add_employee_payment", invoke_add_employee_payment},
      {"get_employee_payments", invoke_get_employee_payments},
      {"get_financial_report", invoke_get_financial_report},
      {"get_payments_summary", invoke_get_payments_summary},
      {"get_financial_chart_data", invoke_get_financial_chart_data},
      {"get_designer_stats", invoke_get_designer_stats},
      {"get_services", invoke_get_services},
      {"create_service", invoke_create_service},
      {"delete_service", invoke_delete_service},
      {"get_materials", invoke_get_materials},
      {"create_material", invoke_create_material},
      {"delete_material", invoke_delete_material},
      {"add_bom_to_service", invoke_add_bom_to_service},
      {"add_inventory_stock", invoke_add_inventory_stock},
      {"add_audit_log", invoke_add_audit_log},
      {"get_audit_logs", invoke_get_audit_logs},
      {"register_device", invoke_register_device},
      {"get_devices", invoke_get_devices},
      {"delete_device", invoke_delete_device},
      {"backup_database", invoke_backup_database},
      {"archive_old_orders", invoke_archive_old_orders},
      {"clear_database_data", invoke_clear_database_data},
      {"greet", invoke_greet},
  };
  return table;
}

}  // namespace

std::string command_not_found(const std::string& name) {
  return text::format("Command {} not found", name);
}

bool dispatch_command(const AppHandle& app, CommandCall& call) {
  const auto& table = command_table();
  auto it = table.find(call.name);
  if (it == table.end()) return false;
  try {
    it->second(app, call);
  } catch (const std::exception& e) {
    // A body that stops abnormally has poisoned the lock if it held it; the
    // call still gets its one answer.
    call.reply.reject_text(e.what());
  } catch (...) {
    call.reply.reject_text("command stopped abnormally");
  }
  return true;
}
