import { Calculator, Plus, Settings, Trash2, ArrowLeft } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { PriceListEditor } from "./PriceListEditor";
import { AmountField } from "../../components/AmountField";
import { labelClass, panelClass } from "../../components/formStyles";
import { amountProblem } from "../../lib/amount";
import { loadExtras, loadServices, saveExtras, saveServices } from "./priceLists";
import {
  calculate,
  customService,
  money,
  offeredExtras,
  previewRatio,
  splitLine,
  unitLabel,
  type CalcExtra,
  type CalcResult,
  type CalcService,
  type OneOffExtra,
} from "./pricing";
import { Button } from "../../components/Button";
import { Input, Select } from "../../components/Field";

const CUSTOM = "custom";


function newOneOffId(): string {
  return typeof crypto !== "undefined" && typeof crypto.randomUUID === "function"
    ? crypto.randomUUID()
    : Math.random().toString(36).slice(2);
}

/** Categories in order of first appearance, each with its services. */
function groupByCategory(services: CalcService[]): [string, CalcService[]][] {
  const groups = new Map<string, CalcService[]>();
  for (const s of services) {
    const group = groups.get(s.category);
    if (group) group.push(s);
    else groups.set(s.category, [s]);
  }
  return [...groups];
}

export function PriceCalculator() {
  const [services, setServices] = useState<CalcService[]>(loadServices);
  const [extras] = useState<CalcExtra[]>(loadExtras);
  const [choice, setChoice] = useState("");
  const [customName, setCustomName] = useState("");
  const [customUnit, setCustomUnit] = useState("piece");
  const [quantity, setQuantity] = useState("1");
  const [width, setWidth] = useState("");
  const [height, setHeight] = useState("");
  const [priceOverride, setPriceOverride] = useState("");
  const [ticked, setTicked] = useState<number[]>([]);
  const [oneOffs, setOneOffs] = useState<OneOffExtra[]>([]);
  const [result, setResult] = useState<CalcResult | null>(null);
  const [editing, setEditing] = useState(false);

  // Written on every opening too, so a first visit stores the defaults.
  useEffect(() => saveServices(services), [services]);
  useEffect(() => saveExtras(extras), [extras]);

  const customMode = choice === CUSTOM;
  const chosenId = customMode || choice === "" ? null : Number(choice);
  const service: CalcService | null = customMode
    ? customService(customName, customUnit, priceOverride)
    : (services.find((s) => s.id === chosenId) ?? null);
  const offered = useMemo(() => offeredExtras(extras, chosenId), [extras, chosenId]);
  const unit = service ? unitLabel(service.unit_type) : "";

  const choose = (value: string) => {
    setChoice(value);
    setResult(null);
    setTicked([]);
    if (value === CUSTOM) setPriceOverride("");
    else {
      const chosen = services.find((s) => s.id === Number(value));
      if (chosen) setPriceOverride(String(chosen.base_price));
    }
  };

  const toggleExtra = (id: number) =>
    setTicked((list) => (list.includes(id) ? list.filter((x) => x !== id) : [...list, id]));

  const updateOneOff = (id: string, change: Partial<OneOffExtra>) =>
    setOneOffs((list) => list.map((e) => (e.id === id ? { ...e, ...change } : e)));

  const run = () => {
    if (!service) return;
    // Sizes and quantities may carry a fraction, prices are whole so'm; a
    // refused field names its problem and nothing is calculated.
    const measures = service.unit_type === "sqm" ? [width, height] : [quantity];
    const prices = [priceOverride, ...oneOffs.map((e) => e.price)];
    if (measures.some((t) => amountProblem(t, { fraction: true }) !== "") || prices.some((t) => amountProblem(t) !== "")) return;
    const tickedExtras = ticked
      .map((id) => offered.find((e) => e.id === id))
      .filter((e): e is CalcExtra => e !== undefined);
    setResult(calculate({ service, quantity, width, height, priceOverride, tickedExtras, oneOffExtras: oneOffs }));
  };

  return (
    <section className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <h1 className="flex items-center gap-2 text-2xl font-bold text-slate-900 dark:text-white">
          <Calculator className="h-7 w-7 text-indigo-500" />
          Narx Kalkulyatori
        </h1>
        <Button
          variant="plain"
          type="button"
          onClick={() => setEditing((e) => !e)}
          className="flex items-center gap-2 rounded-xl border border-slate-200 bg-white px-4 py-2 text-sm font-semibold text-slate-700 hover:bg-slate-50 dark:border-slate-700 dark:bg-slate-800 dark:text-slate-200 dark:hover:bg-slate-700"
        >
          {editing ? <ArrowLeft className="h-4 w-4" /> : <Settings className="h-4 w-4" />}
          {editing ? "Kalkulyatorga qaytish" : "Sozlamalar (Admin)"}
        </Button>
      </div>

      {/* The two cards side by side from 1280 px; below, each has the full width, so a service's name and price stay whole in its select. */}
      {editing ? (
        <PriceListEditor services={services} onChange={setServices} />
      ) : (
        <div className="grid gap-6 xl:grid-cols-2">
          <div className={`${panelClass} min-w-0 space-y-5`}>
            <label className="block">
              <span className={labelClass}>Xizmat turi</span>
              <Select skin="form" className="w-full" value={choice} onChange={(e) => choose(e.target.value)}>
                <option value="" disabled>
                  Xizmatni tanlang
                </option>
                <option value={CUSTOM}>+ Boshqa xizmat (O'zim yozaman)</option>
                {groupByCategory(services).map(([category, list]) => (
                  <optgroup key={category} label={category}>
                    {list.map((s) => (
                      <option key={s.id} value={s.id}>
                        {`${s.name} (${unitLabel(s.unit_type)}) — ${money(s.base_price)} so'm`}
                      </option>
                    ))}
                  </optgroup>
                ))}
              </Select>
            </label>

            {customMode && (
              <div className="grid gap-4 sm:grid-cols-2">
                <label className="block">
                  <span className={labelClass}>Xizmat nomi</span>
                  <Input
                    skin="form"
                    className="w-full"
                    placeholder="M-n: Flayer A5"
                    value={customName}
                    onChange={(e) => setCustomName(e.target.value)}
                  />
                </label>
                <label className="block">
                  <span className={labelClass}>O'lchov birligi</span>
                  <Select skin="form" className="w-full" value={customUnit} onChange={(e) => setCustomUnit(e.target.value)}>
                    <option value="piece">Dona (Soni)</option>
                    <option value="sqm">Kvadrat metr (m²)</option>
                    <option value="linear_m">Metr pogonaj</option>
                  </Select>
                </label>
              </div>
            )}

            {service && (
              <>
                {service.unit_type === "sqm" ? (
                  <div className="grid gap-4 sm:grid-cols-2">
                    <label className="block">
                      <span className={labelClass}>Kengligi (mm)</span>
                      <AmountField fraction skin="form" inputClassName="w-full" placeholder="M-n: 1000" value={width} onChange={setWidth} />
                    </label>
                    <label className="block">
                      <span className={labelClass}>Balandligi (mm)</span>
                      <AmountField fraction skin="form" inputClassName="w-full" placeholder="M-n: 2000" value={height} onChange={setHeight} />
                    </label>
                  </div>
                ) : (
                  <label className="block">
                    <span className={labelClass}>{`Miqdor (${unit})`}</span>
                    <AmountField fraction skin="form" inputClassName="w-full" value={quantity} onChange={setQuantity} />
                  </label>
                )}

                <label className="block">
                  <span className={labelClass}>{`Ixtiyoriy Narx (1 ${unit} uchun)`}</span>
                  <AmountField
                    skin="form"
                    inputClassName="w-full"
                    placeholder={String(service.base_price)}
                    value={priceOverride}
                    onChange={setPriceOverride}
                  />
                  <span className="mt-1 block text-xs text-slate-500 dark:text-slate-400">
                    * Narxni o'zingiz xohlagan summaga o'zgartirishingiz mumkin.
                  </span>
                </label>

                {offered.length > 0 && (
                  <fieldset>
                    <legend className={labelClass}>Bazada bor qo'shimcha ishlar</legend>
                    <div className="space-y-2">
                      {offered.map((extra) => (
                        <label
                          key={extra.id}
                          className="flex cursor-pointer items-center justify-between gap-3 rounded-xl border border-slate-200 px-3 py-2 dark:border-slate-700"
                        >
                          <span className="flex min-w-0 items-center gap-2 text-sm text-slate-800 dark:text-slate-200">
                            <input
                              type="checkbox"
                              className="h-4 w-4 accent-indigo-600"
                              checked={ticked.includes(extra.id)}
                              onChange={() => toggleExtra(extra.id)}
                            />
                            <span className="[overflow-wrap:anywhere]">{extra.name}</span>
                          </span>
                          <span className="shrink-0 text-xs text-slate-500 dark:text-slate-400">
                            {`${money(extra.price)} so'm / `}
                            {extra.unit_type === "flat" ? "umumiy" : extra.unit_type}
                          </span>
                        </label>
                      ))}
                    </div>
                  </fieldset>
                )}

                <fieldset>
                  <legend className={labelClass}>Ixtiyoriy qo'shimcha ishlar (o'zim yozaman)</legend>
                  <div className="space-y-2">
                    {oneOffs.map((extra) => (
                      <div key={extra.id} data-testid="one-off-extra" className="flex gap-2">
                        <Input
                          skin="form"
                          className="w-full min-w-0 flex-1"
                          placeholder="Nomi (m-n: Kley qilish)"
                          value={extra.name}
                          onChange={(e) => updateOneOff(extra.id, { name: e.target.value })}
                        />
                        <AmountField
                          className="w-28 shrink-0"
                          skin="form"
                          inputClassName="w-full"
                          placeholder="Narxi"
                          value={extra.price}
                          onChange={(price) => updateOneOff(extra.id, { price })}
                        />
                        <Select
                          skin="form"
                          className="w-32"
                          value={extra.unit_type}
                          onChange={(e) => updateOneOff(extra.id, { unit_type: e.target.value as OneOffExtra["unit_type"] })}
                        >
                          <option value="flat">Umumiy</option>
                          <option value="per_unit">Donaga/m²</option>
                        </Select>
                        <Button
                          variant="plain"
                          type="button"
                          aria-label="O'chirish"
                          onClick={() => setOneOffs((list) => list.filter((e) => e.id !== extra.id))}
                          className="rounded-xl px-2 text-rose-600 hover:bg-rose-50 dark:hover:bg-rose-500/10"
                        >
                          <Trash2 className="h-4 w-4" />
                        </Button>
                      </div>
                    ))}
                    <Button
                      variant="plain"
                      type="button"
                      onClick={() =>
                        setOneOffs((list) => [...list, { id: newOneOffId(), name: "", price: "", unit_type: "flat" }])
                      }
                      className="flex items-center gap-1 text-sm font-semibold text-indigo-600 hover:text-indigo-700 dark:text-indigo-400"
                    >
                      <Plus className="h-4 w-4" /> Yangi qo'shish
                    </Button>
                  </div>
                </fieldset>
              </>
            )}

            <Button
              type="button"
              onClick={run}
              className="w-full rounded-xl py-3 font-semibold shadow-lg shadow-indigo-500/30"
            >
              Hisoblash
            </Button>
          </div>

          <div className="min-w-0 space-y-6">
            {service && <Preview service={service} width={width} height={height} quantity={quantity} />}
            <ResultCard result={result} />
          </div>
        </div>
      )}
    </section>
  );
}

interface PreviewProps {
  service: CalcService;
  width: string;
  height: string;
  quantity: string;
}

function Preview({ service, width, height, quantity }: PreviewProps) {
  const ratio = previewRatio(service, width, height);
  const grid = {
    backgroundImage:
      "linear-gradient(to right, rgba(148,163,184,0.15) 1px, transparent 1px), linear-gradient(to bottom, rgba(148,163,184,0.15) 1px, transparent 1px)",
    backgroundSize: "20px 20px",
  };
  return (
    <div className={panelClass}>
      <h2 className="mb-3 font-semibold text-slate-900 dark:text-white">Taxminiy Ko'rinish</h2>
      <div className="flex h-56 items-center justify-center overflow-hidden rounded-xl p-3" style={grid}>
        {ratio !== null ? (
          <div
            data-testid="preview-box"
            data-ratio={ratio}
            className="relative rounded-md border-2 border-indigo-500 bg-indigo-500/10 text-xs font-semibold text-indigo-700 dark:text-indigo-300"
            style={{
              aspectRatio: String(ratio),
              maxHeight: 200,
              maxWidth: "100%",
              ...(ratio > 1 ? { width: "100%" } : { height: 200 }),
            }}
          >
            {/* Out of the flow, so its width does not stretch a narrow box out of its ratio. */}
            <span className="absolute left-1/2 top-1/2 -translate-x-1/2 -translate-y-1/2 whitespace-nowrap rounded bg-white/80 px-1 dark:bg-slate-900/80">
              {`${width}mm x ${height}mm`}
            </span>
          </div>
        ) : (
          <div className="flex flex-col items-center gap-2">
            <div className="flex h-20 w-20 items-center justify-center rounded-xl bg-indigo-600 text-2xl font-bold text-white">
              {Array.from(service.name).slice(0, 2).join("")}
            </div>
            <span className="text-sm text-slate-600 dark:text-slate-300">{`${quantity} ${unitLabel(service.unit_type)}`}</span>
          </div>
        )}
      </div>
    </div>
  );
}

function ResultCard({ result }: { result: CalcResult | null }) {
  return (
    <div className={panelClass} data-testid="calc-result">
      <h2 className="mb-4 font-semibold text-slate-900 dark:text-white">Hisob-kitob natijasi</h2>
      {result ? (
        <div className="space-y-2">
          {result.breakdown.map((line, i) => {
            const [left, right] = splitLine(line);
            return (
              <div key={i} className="flex justify-between gap-4 text-sm text-slate-600 dark:text-slate-300">
                <span className="min-w-0 [overflow-wrap:anywhere]">{left}</span>
                <span className="max-w-[50%] [overflow-wrap:anywhere] text-right font-medium">{right}</span>
              </div>
            );
          })}
          <div className="mt-4 flex items-center justify-between border-t border-slate-200 pt-4 dark:border-slate-700">
            <span className="font-semibold text-slate-900 dark:text-white">Jami to'lov</span>
            <span data-testid="calc-total" className="text-2xl font-bold text-indigo-600 dark:text-indigo-400">
              {`${money(result.grand_total)} so'm`}
            </span>
          </div>
        </div>
      ) : (
        <div className="py-10 text-center text-slate-500 dark:text-slate-400">
          <p className="font-medium">Natija bu yerda ko'rinadi</p>
          <p className="text-sm">Hisoblash tugmasini bosing</p>
        </div>
      )}
    </div>
  );
}
