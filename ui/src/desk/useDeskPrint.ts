import { useState } from "react";
import type { Customer, OrderSummary } from "../lib/records";
import { RpcClient } from "../lib/RpcClient";
import { afterPayment, fromDetail, type ContractPrintData } from "../print/contractData";
import { printSoon } from "../print/PrintBlock";

/**
 * A desk's print block data and its two prints: a contract from the list, and
 * the receipt of a payment taken on a row the desk has loaded.
 */
export function useDeskPrint(activeOrders: OrderSummary[], customers: Customer[]) {
  const [printData, setPrintData] = useState<ContractPrintData | null>(null);

  const printFromList = async (orderId: number) => {
    try {
      const detail = await RpcClient("get_order_by_id", { orderId });
      setPrintData(fromDetail(detail));
      printSoon();
    } catch (error) {
      window.alert(`Xatolik: ${String(error)}`);
    }
  };

  /** The row's amounts after the payment; an order the desk has not loaded prints nothing. */
  const printReceipt = (orderId: number, amount: number) => {
    const row = activeOrders.find((o) => o.id === orderId);
    if (!row) return;
    setPrintData(afterPayment(row, amount, customers));
    printSoon();
  };

  return { printData, setPrintData, printFromList, printReceipt };
}

export type DeskPrint = ReturnType<typeof useDeskPrint>;
