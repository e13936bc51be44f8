import { Monitor, Trash2 } from "lucide-react";
import { useCallback, useState } from "react";
import { useEffectAfterPaint } from "../../components/useEffectAfterPaint";
import { panelClass } from "../../components/formStyles";
import type { Device } from "../../lib/adminRecords";
import { RpcClient } from "../../lib/RpcClient";
import { parseTimestamp } from "../../lib/dates";
import { Button } from "../../components/Button";

export function DevicesScreen() {
  const [devices, setDevices] = useState<Device[]>([]);

  const load = useCallback(async () => {
    try {
      setDevices(await RpcClient("get_devices"));
    } catch (error) {
      console.error("Failed to load devices", error);
    }
  }, []);

  useEffectAfterPaint(() => {
    void load();
  }, [load]);

  const remove = async (id: number) => {
    if (!window.confirm("Bu kompyuterni o'chirmoqchimisiz?")) return;
    try {
      await RpcClient("delete_device", { id });
    } catch (error) {
      console.error("Failed to delete device", error);
      return;
    }
    await load();
  };

  return (
    <section className="space-y-6">
      <div>
        <h1 className="flex items-center gap-2 text-2xl font-bold text-slate-900 dark:text-white">
          <Monitor className="h-7 w-7 text-indigo-500" />
          Dastur O'rnatilgan Kompyuterlar
        </h1>
        <p className="mt-1 text-slate-500 dark:text-slate-400">
          Jami o'rnatilgan (kuzatilayotgan) qurilmalar: <span data-testid="device-count" className="font-semibold">{devices.length}</span>
        </p>
      </div>

      {devices.length === 0 ? (
        <p className={`${panelClass} py-10 text-center text-slate-500 dark:text-slate-400`}>Hozircha hech qanday qurilma topilmadi</p>
      ) : (
        <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3">
          {devices.map((device, index) => (
            <article key={device.id} data-testid="device-card" className={`${panelClass} flex min-w-0 flex-col gap-3`}>
              <div className="flex items-center justify-between gap-2">
                <span className="rounded-lg bg-indigo-100 px-2.5 py-1 text-sm font-bold text-indigo-700 dark:bg-indigo-500/15 dark:text-indigo-300">
                  {`#${index + 1}`}
                </span>
                <Monitor className="h-5 w-5 text-slate-500 dark:text-slate-400" />
              </div>
              <p className="line-clamp-2 break-all text-sm text-slate-700 dark:text-slate-200" title={device.device_id}>
                <span className="font-semibold">Qurilma ID: </span>
                <span data-testid="device-id">{device.device_id}</span>
              </p>
              <p className="line-clamp-3 break-all text-xs text-slate-500 dark:text-slate-400" title={device.user_agent}>
                {device.user_agent}
              </p>
              <p className="text-xs text-slate-500 dark:text-slate-400">
                <span className="font-medium"> Oxirgi marta faol:</span> {parseTimestamp(device.last_seen).toLocaleString()}
              </p>
              <Button
                variant="plain"
                type="button"
                onClick={() => void remove(device.id)}
                className="mt-auto flex items-center justify-center gap-2 rounded-xl border border-rose-200 py-2 text-sm font-semibold text-rose-600 hover:bg-rose-50 dark:border-rose-500/30 dark:text-rose-400 dark:hover:bg-rose-500/10"
              >
                <Trash2 className="h-4 w-4" /> O'chirish
              </Button>
            </article>
          ))}
        </div>
      )}
    </section>
  );
}
