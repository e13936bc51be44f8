import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { json, stubFetch } from "../../test/fakeFetch";
import { fakeRpc, Refusal } from "../../test/fakeRpc";
import { SettingsScreen } from "./SettingsScreen";

const admin = { id: 1, username: "admin", role: "admin" };
const notice = () => screen.getByTestId("settings-notice").textContent;

describe("SettingsScreen backup", () => {
  it("sends the fixed folder text and shows the returned path", async () => {
    const rpc = fakeRpc({ backup_database: () => "/home/u/.local/share/x/backups/kadoreq_backup_20261216_110000.sqlite" });
    render(<SettingsScreen user={admin} />);
    fireEvent.click(screen.getByRole("button", { name: "Zaxira nusxa yaratish (Backup)" }));
    await waitFor(() => expect(notice()).toBe("Zaxira nusxasi yaratildi: /home/u/.local/share/x/backups/kadoreq_backup_20261216_110000.sqlite"));
    expect(rpc.commands()).toEqual(["backup_database"]);
    expect(rpc.payloads("backup_database")).toEqual([{ targetFolder: "C:\\backups" }]);
  });

  it("reads 'Nusxa olinmoqda...' and is disabled while it runs; a failure shows 'Xatolik: '", async () => {
    let release!: () => void;
    const held = new Promise<void>((r) => (release = r));
    stubFetch(async () => {
      await held;
      return json({ success: false, error: "Ma'lumotlar bazasi fayli topilmadi." });
    });
    render(<SettingsScreen user={admin} />);
    fireEvent.click(screen.getByRole("button", { name: "Zaxira nusxa yaratish (Backup)" }));
    const busy = (await screen.findByRole("button", { name: "Nusxa olinmoqda..." })) as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
    release();
    await waitFor(() => expect(notice()).toBe("Xatolik: Error: Ma'lumotlar bazasi fayli topilmadi."));
    expect((screen.getByRole("button", { name: "Zaxira nusxa yaratish (Backup)" }) as HTMLButtonElement).disabled).toBe(false);
  });
});

describe("SettingsScreen archiving", () => {
  const choose = (days: string) =>
    fireEvent.change(screen.getByText("Muddat").parentElement!.querySelector("select")!, { target: { value: days } });

  it("offers the four ages, 30 days first", () => {
    render(<SettingsScreen user={admin} />);
    const select = screen.getByText("Muddat").parentElement!.querySelector("select")!;
    expect([...select.options].map((o) => [o.value, o.text])).toEqual([
      ["30", "30 kundan eskilarini"],
      ["90", "90 kundan eskilarini"],
      ["180", "6 oydan eskilarini"],
      ["365", "1 yildan eskilarini"],
    ]);
    expect(select.value).toBe("30");
    expect(screen.getByText("Arxivlangan buyurtmalar joriy ro'yxatda va hisobotlarda ko'rinmaydi, lekin bazada saqlanadi.")).toBeTruthy();
  });

  it("asks naming the chosen days, sends them, and reports the count", async () => {
    const rpc = fakeRpc({ archive_old_orders: () => 3 });
    render(<SettingsScreen user={admin} />);
    choose("180");
    fireEvent.click(screen.getByRole("button", { name: "Arxivlash" }));
    const dialog = screen.getByRole("dialog");
    expect(within(dialog).getByText("Tasdiqlang")).toBeTruthy();
    expect(
      within(dialog).getByText("Haqiqatan ham 180 kundan eskirgan va yakunlangan buyurtmalarni arxivlamoqchimisiz?"),
    ).toBeTruthy();
    expect([...dialog.querySelectorAll("button")].map((b) => b.textContent)).toEqual(["Bekor qilish", "Ha, arxivlash"]);

    fireEvent.click(within(dialog).getByText("Ha, arxivlash"));
    await waitFor(() => expect(notice()).toBe("3 ta buyurtma muvaffaqiyatli arxivlandi."));
    expect(rpc.payloads("archive_old_orders")).toEqual([{ daysOld: 180 }]);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("closes the confirmation after a failure too, and cancel sends nothing", async () => {
    const rpc = fakeRpc({
      archive_old_orders: () => new Refusal("database is locked"),
    });
    render(<SettingsScreen user={admin} />);
    fireEvent.click(screen.getByRole("button", { name: "Arxivlash" }));
    fireEvent.click(screen.getByText("Bekor qilish"));
    expect(rpc.commands()).toEqual([]);
    fireEvent.click(screen.getByRole("button", { name: "Arxivlash" }));
    fireEvent.click(screen.getByText("Ha, arxivlash"));
    await waitFor(() => expect(notice()).toBe("Xatolik: Error: database is locked"));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it.each(["Admin", "kassir", ""])("hides archiving from the role %j", (role) => {
    render(<SettingsScreen user={{ ...admin, role }} />);
    expect(screen.queryByText("Eski ma'lumotlarni arxivlash")).toBeNull();
    expect(screen.getByRole("button", { name: "Zaxira nusxa yaratish (Backup)" })).toBeTruthy();
  });
});
