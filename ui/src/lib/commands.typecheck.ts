// Calls the command map must refuse. Nothing runs this file: the type check of
// the build (tsc over src) does, and fails on any directive below whose call
// compiles, so each line holds that one kind of mistake stays a build error.

import { useDeleteDialog } from "../components/useDeleteDialog";
import { useList } from "../components/useList";
import { createAndAssign } from "../desk/saveOrder";
import { RpcClient } from "./RpcClient";

const reload = async () => {};

export function useRefusedCalls() {
  // @ts-expect-error a misspelled optional key
  void RpcClient("create_customer", { name: "A", phone: "1", adress: "" });
  // @ts-expect-error a misspelled required key
  void RpcClient("delete_customer", { Id: 1 });
  // @ts-expect-error a missing required key
  void RpcClient("add_payment", { orderId: 1, amount: 5 });
  // @ts-expect-error a value of the wrong type
  void RpcClient("add_payment", { orderId: "1", amount: 5, paymentType: "Naqd" });
  // @ts-expect-error an optional key given a value of the wrong type
  void RpcClient("update_order_status", { orderId: 1, status: "x", printerId: "2" });
  // @ts-expect-error the table's key where the pages send the page key
  void RpcClient("register_device", { deviceId: "d", userAgent: "u" });
  // @ts-expect-error a command that takes arguments, called without
  void RpcClient("get_order_by_id");
  // @ts-expect-error arguments to a command that takes none
  void RpcClient("get_users", { id: 1 });
  // @ts-expect-error a misspelled command
  void RpcClient("get_costumers");
  // @ts-expect-error a reply read as another record
  const reply: Promise<string> = RpcClient("get_customers");
  void reply;
  // @ts-expect-error a dealer's cart line sent to the counter's create command
  void createAndAssign("create_order", { customerId: 1, items: [{ custom_name: "x", quantity: 1, price: 1 }] }, "");
  // @ts-expect-error a list from a command whose reply is no list
  void useList("get_financial_report");
  // @ts-expect-error a delete dialog on a command that takes more than the id
  void useDeleteDialog({ command: "update_user_salary", title: "", message: "", reload });
}
