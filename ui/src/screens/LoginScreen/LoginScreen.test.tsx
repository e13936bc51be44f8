import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { json, stubFetch } from "../../test/fakeFetch";
import { LoginScreen } from "./LoginScreen";

function type(placeholder: string, value: string) {
  fireEvent.change(screen.getByPlaceholderText(placeholder), { target: { value } });
}

const submitButton = () => document.querySelector<HTMLButtonElement>('button[type="submit"]')!;

function submit() {
  fireEvent.submit(document.querySelector("form")!);
}

describe("LoginScreen", () => {
  it("sends the credentials as typed and stores the company id of the reply", async () => {
    localStorage.setItem("bt_company_id", "COMP-OLD");
    const user = { id: 1, username: " admin ", role: "admin", company_id: "COMP-NEW" };
    const sent = stubFetch(() => json({ success: true, data: user }));
    const onLogin = vi.fn();
    render(<LoginScreen onLogin={onLogin} />);

    type("Loginni kiriting", " admin ");
    type("••••••••", "tulip482 ");
    submit();

    await waitFor(() => expect(onLogin).toHaveBeenCalledWith(user));
    expect(sent[0].body).toEqual({
      command: "login_user",
      payload: { username: " admin ", passwordHash: "tulip482 " },
      companyId: "COMP-OLD",
    });
    expect(localStorage.getItem("bt_company_id")).toBe("COMP-NEW");
  });

  it.each([
    ["without company_id", { id: 2, username: "ali", role: "pechatchi" }],
    ["with an empty company_id", { id: 2, username: "ali", role: "pechatchi", company_id: "" }],
  ])("a login reply %s leaves the tenant id unchanged", async (_case, user) => {
    localStorage.setItem("bt_company_id", "COMP-OLD");
    stubFetch(() => json({ success: true, data: user }));
    const onLogin = vi.fn();
    render(<LoginScreen onLogin={onLogin} />);
    submit();
    await waitFor(() => expect(onLogin).toHaveBeenCalled());
    expect(localStorage.getItem("bt_company_id")).toBe("COMP-OLD");
  });

  it("registers the company and stores its id before handing over the user", async () => {
    const user = { id: 1, username: "boss", role: "admin" };
    const sent = stubFetch(() => json({ success: true, data: { companyId: "COMP-REG1", user } }));
    let storedAtHandOver: string | null = null;
    const onLogin = vi.fn(() => {
      storedAtHandOver = localStorage.getItem("bt_company_id");
    });
    render(<LoginScreen onLogin={onLogin} />);

    fireEvent.click(screen.getByText("Ro'yxatdan o'tish"));
    expect(screen.getByText("Yangi korxonani ro'yxatdan o'tkazish")).toBeTruthy();
    type("Masalan: Ideal Print Reklama", "Ideal Print");
    type("+998 90 123 45 67", "+998 90 000 00 00");
    type("O'zingiz uchun login o'ylab toping", "boss");
    type("••••••••", "secret");
    submit();

    await waitFor(() => expect(onLogin).toHaveBeenCalledWith(user));
    expect(storedAtHandOver).toBe("COMP-REG1");
    expect((sent[0].body as { command: string; payload: unknown }).command).toBe("register_company");
    expect((sent[0].body as { payload: unknown }).payload).toEqual({
      companyName: "Ideal Print",
      phone: "+998 90 000 00 00",
      username: "boss",
      password: "secret",
    });
  });

  it("shows the refusal in the error box, stores nothing, and clears it on a tab switch", async () => {
    localStorage.setItem("bt_company_id", "COMP-OLD");
    stubFetch(() => json({ success: false, error: "Noto'g'ri login yoki parol" }));
    const onLogin = vi.fn();
    render(<LoginScreen onLogin={onLogin} />);
    type("Loginni kiriting", "admin");
    submit();

    await waitFor(() => expect(screen.getByTestId("login-error").textContent).toBe("Noto'g'ri login yoki parol"));
    expect(onLogin).not.toHaveBeenCalled();
    expect(localStorage.getItem("bt_company_id")).toBe("COMP-OLD");
    expect(submitButton().textContent).toBe("Kirish");

    fireEvent.click(screen.getByText("Ro'yxatdan o'tish"));
    expect(screen.queryByTestId("login-error")).toBeNull();
    // What was typed survives the switch.
    expect((screen.getByPlaceholderText("O'zingiz uchun login o'ylab toping") as HTMLInputElement).value).toBe("admin");
  });

  it("shows the error's text form when its message is empty", async () => {
    stubFetch(() => json({ success: false }));
    render(<LoginScreen onLogin={vi.fn()} />);
    submit();
    await waitFor(() => expect(screen.getByTestId("login-error").textContent).toBe("Error"));
  });

  it("is busy and cannot be pressed again while the call runs", async () => {
    let release: (r: Response) => void = () => {};
    const sent = stubFetch(() => new Promise<Response>((resolve) => (release = resolve)));
    render(<LoginScreen onLogin={vi.fn()} />);
    submit();

    const button = await screen.findByText("Tekshirilmoqda...");
    expect((button as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(button);
    expect(sent).toHaveLength(1);

    release(json({ success: false, error: "x" }));
    await waitFor(() => expect(submitButton().textContent).toBe("Kirish"));
    expect(submitButton().disabled).toBe(false);
  });

  it("links to technical support in a new target and shows the version", () => {
    render(<LoginScreen onLogin={vi.fn()} />);
    const link = screen.getByText("Texnik yordam").closest("a")!;
    expect(link.getAttribute("target")).toBe("_blank");
    expect(link.getAttribute("href")).toBe(import.meta.env.VITE_SUPPORT_CHAT_URL);
    expect(screen.getByText("v1.0.4 Bulutli Tizim")).toBeTruthy();
  });
});
