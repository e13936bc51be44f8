import { soum } from "../lib/format";
import type { Customer } from "../lib/records";
import { printedCustomer, type ContractPrintData } from "./contractData";
import { ItemsTable } from "./ItemsTable";
import { parseTimestamp } from "../lib/dates";

interface DealerContractPrintProps {
  data: ContractPrintData;
  customers: Customer[];
}

/** The short dealer contract with its goods table. */
export function DealerContractPrint({ data, customers }: DealerContractPrintProps) {
  const customer = printedCustomer(data, customers);
  const created = parseTimestamp(data.created_at);
  const cell = "border border-black px-2 py-1";

  return (
    <div className="mx-auto max-w-4xl bg-white p-8 text-black print:p-0">
      <div className="text-center">
        <h1 className="text-xl font-bold uppercase">Xizmat Ko'rsatish Shartnomasi</h1>
        <p>Buyurtma ID: #{data.id}</p>
      </div>
      <div className="mt-4 flex justify-between">
        <span>Sana: {Number.isNaN(created.getTime()) ? "" : created.toLocaleString("uz-UZ")}</span>
        <span>Manzil: O'zbekiston</span>
      </div>
      <div className="my-4 grid grid-cols-2 gap-6 border-y-4 border-black py-3">
        <div>
          <h2 className="font-bold">Bajaruvchi:</h2>
          <p>"KADOREQ" MChJ</p>
          <p>Tel: +998 (__) ___-__-__</p>
        </div>
        <div>
          <h2 className="font-bold">Buyurtmachi:</h2>
          <p>
            ID: #{String(data.customer_id)} / {customer?.name || "Mijoz"}
          </p>
          <p>Tel: {customer?.phone || "Mavjud emas"}</p>
        </div>
      </div>
      <h2 className="font-bold">Xizmatlar Ro'yxati:</h2>
      <ItemsTable items={data.items} headings={["№", "Xizmat nomi", "Miqdori", "Narxi", "Umumiy summa"]} cell={cell} unit=" dona" />
      <p className="mt-3 text-right font-bold">JAMI SUMMA: {soum(data.total_amount)}</p>
      <div className="mt-10 grid grid-cols-2 gap-10">
        <div>
          <p>Bajaruvchi:</p>
          <div className="mt-8 border-b border-black" />
          <p className="text-center text-xs">(imzo, M.O')</p>
        </div>
        <div>
          <p>Buyurtmachi:</p>
          <div className="mt-8 border-b border-black" />
          <p className="text-center text-xs">(imzo)</p>
        </div>
      </div>
    </div>
  );
}
