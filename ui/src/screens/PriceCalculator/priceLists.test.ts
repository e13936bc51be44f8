import { describe, expect, it } from "vitest";
import { loadExtras, loadServices, nextServiceId, saveServices } from "./priceLists";
import { DEFAULT_EXTRAS, DEFAULT_SERVICES } from "./pricing";

const good = { id: 7, name: "A4", category: "Qog'oz", unit_type: "sheet", base_price: 500, min_quantity: 1, setup_fee: 0 };

describe("calculator lists in local storage", () => {
  it("gives the defaults while the keys are absent", () => {
    expect(loadServices()).toEqual(DEFAULT_SERVICES);
    expect(loadExtras()).toEqual(DEFAULT_EXTRAS);
  });

  it("keeps an emptied list empty, and the defaults come back only when the key is removed", () => {
    saveServices([]);
    expect(localStorage.getItem("calc_services")).toBe("[]");
    expect(loadServices()).toEqual([]);
    localStorage.removeItem("calc_services");
    expect(loadServices()).toEqual(DEFAULT_SERVICES);
  });

  it.each([
    ["text that is not JSON", "{not json"],
    ["a JSON object", '{"id":1}'],
    ["a JSON number", "42"],
    ["JSON null", "null"],
    ["a JSON text", '"Vizitka"'],
  ])("falls back to the defaults for %s", (_name, raw) => {
    localStorage.setItem("calc_services", raw);
    localStorage.setItem("calc_extras", raw);
    expect(loadServices()).toEqual(DEFAULT_SERVICES);
    expect(loadExtras()).toEqual(DEFAULT_EXTRAS);
  });

  it("skips odd entries of a list and keeps the good ones in order", () => {
    const odd = [
      null,
      5,
      "x",
      [1, 2],
      { ...good, id: "7" },
      { ...good, base_price: "500" },
      { ...good, name: undefined },
      { ...good, min_quantity: null },
      good,
      { ...good, name: "repeated id" },
      { ...good, id: 8, name: "<b>A3</b> 🎨" },
    ];
    localStorage.setItem("calc_services", JSON.stringify(odd));
    expect(loadServices()).toEqual([good, { ...good, id: 8, name: "<b>A3</b> 🎨" }]);
  });

  it("skips extras whose service id or price is not a number", () => {
    const extra = { id: 1, service_id: null, name: "Laminatsiya", unit_type: "sqm", price: 5000 };
    localStorage.setItem(
      "calc_extras",
      JSON.stringify([extra, { ...extra, id: 2, service_id: "2" }, { ...extra, id: 3, price: null }, { ...extra, id: 4, service_id: 2 }]),
    );
    expect(loadExtras().map((e) => e.id)).toEqual([1, 4]);
  });

  it("numbers a new service one above the largest id", () => {
    expect(nextServiceId([])).toBe(1);
    expect(nextServiceId([{ ...good, id: 3 }, { ...good, id: 11 }, { ...good, id: 2 }])).toBe(12);
  });
});
