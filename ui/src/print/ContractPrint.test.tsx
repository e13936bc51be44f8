import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { CONTRACT_SECTIONS } from "./contractClauses";
import { ContractPrint } from "./ContractPrint";
import type { ContractPrintData } from "./contractData";
import { DealerContractPrint } from "./DealerContractPrint";

const customers = [{ id: 9, name: "Vali Karimov", phone: "+998907778899" }];
const data: ContractPrintData = {
  id: 45,
  customer_id: 9,
  created_at: "2026-12-16T09:00:00.000Z",
  total_amount: 1234567,
  paid_amount: 1000,
  debt_amount: 1233567,
  items: [
    { service_name: "A3 Rangli nusxa", custom_name: null, quantity: 0.5, price: 3000 },
    { custom_name: "Banner 3x6", quantity: 2, price: 616283.5, unit: "kv.m" },
  ],
};

const rows = () => Array.from(document.querySelectorAll("tbody tr")).map((tr) => Array.from(tr.children).map((c) => c.textContent));

describe("ContractPrint", () => {
  it("prints every clause, the order sheet with item titles and the three summary rows", () => {
    const { container } = render(<ContractPrint data={data} customers={customers} variant="pos" />);
    const text = container.textContent ?? "";
    for (const section of CONTRACT_SECTIONS) {
      expect(text).toContain(section.heading);
      for (const clause of section.clauses.filter((c) => !c.startsWith("3.1"))) expect(text).toContain(clause);
    }
    expect(text).toContain("3.1. Buyurtmaning umumiy qiymati 1,234,567 so'm ni tashkil etadi.");
    expect(text).toContain("Xizmat ko`rsatish shartnomasi № _______");
    expect(text).toContain("Toshkent sh.");
    expect(text).toContain("Buyurtmachi: Vali Karimov (F.I.Sh. / Korxona nomi), Manzil: _________________________________, Telefon: +998907778899 ikkinchi tomondan");
    expect(rows()).toEqual([
      ["1", "A3 Rangli nusxa", "0.5", "3,000 so'm", "1,500 so'm"],
      ["2", "Banner 3x6", "2", "616,283.5 so'm", "1,232,567 so'm"],
      ["JAMI SUMMA:", "1,234,567 so'm"],
      ["TO'LANDI:", "1,000 so'm"],
      ["QOLDIQ:", "1,233,567 so'm"],
    ]);
  });

  it("prints blanks for a customer missing from the list, only the total row in the corporate variant, and hides a missing logo", () => {
    const { container } = render(<ContractPrint data={{ ...data, customer_id: "", items: [] }} customers={customers} variant="corporate" />);
    const text = container.textContent ?? "";
    expect(text).toContain("Buyurtmachi: _________________________________ (F.I.Sh. / Korxona nomi)");
    expect(text).toContain("Telefon: __________________ ikkinchi");
    expect(text).toContain("Telefon: ______________________________________________");
    expect(rows()).toEqual([["JAMI SUMMA:", "1,234,567 so'm"]]);
    const logo = screen.getByAltText("Brovan Telsima Logo");
    expect(logo.getAttribute("src")).toBe("/brovantelsima LOGOO.svg");
    fireEvent.error(logo);
    expect(screen.queryByAltText("Brovan Telsima Logo")).toBeNull();
  });
});

describe("DealerContractPrint", () => {
  it("writes dona after every quantity and names an unknown customer Mijoz / Mavjud emas", () => {
    const { container } = render(<DealerContractPrint data={{ ...data, customer_id: 3 }} customers={customers} />);
    const text = container.textContent ?? "";
    expect(text).toContain("Buyurtma ID: #45");
    expect(text).toContain('"KADOREQ" MChJ');
    expect(text).toContain("ID: #3 / Mijoz");
    expect(text).toContain("Tel: Mavjud emas");
    expect(text).toContain("JAMI SUMMA: 1,234,567 so'm");
    expect(rows()).toEqual([
      ["1", "A3 Rangli nusxa", "0.5 dona", "3,000 so'm", "1,500 so'm"],
      ["2", "Banner 3x6", "2 dona", "616,283.5 so'm", "1,232,567 so'm"],
    ]);
  });
});
