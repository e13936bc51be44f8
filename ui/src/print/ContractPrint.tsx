import { useState } from "react";
import { grouped, soum } from "../lib/format";
import type { Customer } from "../lib/records";
import { settings } from "../lib/settings";
import { CONTRACT_SECTIONS, TOTAL_CLAUSE } from "./contractClauses";
import { contractDate, printedCustomer, type ContractPrintData } from "./contractData";
import { ItemsTable } from "./ItemsTable";

export type ContractVariant = "pos" | "corporate";

interface ContractPrintProps {
  data: ContractPrintData;
  customers: Customer[];
  variant: ContractVariant;
}

const BLANK_NAME = "_________________________________";

const looks = {
  pos: { body: "text-[12px] leading-[1.3]", title: "text-sm", date: "text-[12px]", gap: "space-y-1", sign: "w-24", cell: "px-2 py-0.5" },
  corporate: { body: "text-[13px] leading-normal", title: "text-lg", date: "text-sm", gap: "space-y-4", sign: "w-40", cell: "px-2 py-1" },
};

/** The service contract with its order sheet and two signature blocks. */
export function ContractPrint({ data, customers, variant }: ContractPrintProps) {
  const [logoShown, setLogoShown] = useState(true);
  const customer = printedCustomer(data, customers);
  const executor = settings.executor;
  const look = looks[variant];
  const cell = `border border-black ${look.cell}`;

  return (
    <div className={`contract-body bg-white text-black ${look.body} ${look.gap}`} data-variant={variant}>
      {logoShown && (
        <img
          src="/brovantelsima LOGOO.svg"
          alt="Brovan Telsima Logo"
          className="mx-auto h-20"
          onError={() => setLogoShown(false)}
        />
      )}
      <h1 className={`text-center font-bold uppercase underline ${look.title}`}>
        Xizmat ko`rsatish shartnomasi № _______
      </h1>
      <div className={`flex justify-between ${look.date}`}>
        <span>{executor.city} sh.</span>
        <span data-testid="contract-date">{contractDate(data.created_at)}</span>
      </div>
      <p className="text-justify">
        <b>{executor.company}</b>, bundan buyon “Ijrochi” deb yuritiladi, bir tomondan, va Buyurtmachi:{" "}
        <b>{customer?.name || BLANK_NAME}</b> (F.I.Sh. / Korxona nomi), Manzil: <b>{BLANK_NAME}</b>, Telefon:{" "}
        <b>{customer?.phone || "__________________"}</b> ikkinchi tomondan, birgalikda “Tomonlar” deb yuritilib, ushbu
        shartnomani quyidagilar haqida tuzdilar.
      </p>
      {CONTRACT_SECTIONS.map((section) => (
        <section key={section.heading}>
          <h2 className="text-center font-bold underline">{section.heading}</h2>
          {section.clauses.map((clause) => (
            <p key={clause} className="text-justify">
              {clause === TOTAL_CLAUSE ? (
                <>
                  3.1. Buyurtmaning umumiy qiymati <b>{soum(data.total_amount)}</b> ni tashkil etadi.
                </>
              ) : (
                clause
              )}
            </p>
          ))}
        </section>
      ))}
      <section>
        <h2 className="text-center font-bold underline">BUYURTMA QABUL QILISH VARAQASI</h2>
        <ItemsTable items={data.items} headings={["№", "Xizmat nomi", "Miqdori", "Narxi", "Summa"]} cell={cell} headClassName="bg-gray-200">
          <SummaryRow label="JAMI SUMMA:" amount={data.total_amount} cell={cell} />
          {variant === "pos" && <SummaryRow label="TO'LANDI:" amount={data.paid_amount} cell={cell} />}
          {variant === "pos" && <SummaryRow label="QOLDIQ:" amount={data.debt_amount} cell={cell} />}
        </ItemsTable>
      </section>
      <div className="grid grid-cols-2 gap-6 pt-1" style={{ breakInside: "avoid" }}>
        <div>
          <p className="bg-gray-200 text-center font-bold">IJROCHI</p>
          <div className="text-center">
            <p className="font-bold">{executor.company}</p>
            <p>Manzil: {executor.address}</p>
            <p>STIR: {executor.taxId}</p>
            <p>Hisob raqami: {executor.bankAccount}</p>
            <p>Bank: {executor.bank}</p>
            <p>Telefon: {executor.phone}</p>
          </div>
          <p className="mt-2">
            Rahbar / Imzo: <span className={`inline-block border-b border-black ${look.sign}`}>&nbsp;</span> M.O‘.
          </p>
        </div>
        <div>
          <p className="bg-gray-200 text-center font-bold">BUYURTMACHI</p>
          <p className="font-bold">{customer?.name || BLANK_NAME}</p>
          <p>Manzil: ________________________________________________</p>
          <p>Telefon: {customer?.phone || "______________________________________________"}</p>
          <p className="mt-2">
            Buyurtmachi Imzosi: <span className={`inline-block border-b border-black ${look.sign}`}>&nbsp;</span>
          </p>
        </div>
      </div>
    </div>
  );
}

function SummaryRow({ label, amount, cell }: { label: string; amount: number | null | undefined; cell: string }) {
  return (
    <tr className="font-bold">
      <td colSpan={4} className={`${cell} text-right`}>
        {label}
      </td>
      <td className={cell}>{grouped(amount)} so'm</td>
    </tr>
  );
}
