import { afterEach, describe, expect, it } from "vitest";
import { fieldMessage, installFieldMessages } from "./fieldMessages";

function field(html: string) {
  document.body.innerHTML = `<form>${html}<button type="submit">Qo'shish</button></form>`;
  return document.querySelector("form")!.elements[0] as HTMLInputElement | HTMLSelectElement;
}

describe("fieldMessage", () => {
  it.each([
    ['<input required value="">', "Iltimos, ushbu maydonni to'ldiring."],
    ['<textarea required></textarea>', "Iltimos, ushbu maydonni to'ldiring."],
    ['<select required><option value="">--</option><option value="1">Bir</option></select>', "Iltimos, ro'yxatdan birini tanlang."],
    ['<input type="number" min="0" value="-5">', "Qiymat 0 dan kam bo'lmasligi kerak."],
    ['<input type="number" max="100" value="250">', "Qiymat 100 dan oshmasligi kerak."],
    ['<input type="email" value="kassir">', "Iltimos, to'g'ri qiymat kiriting."],
    ['<input required value="Banner">', ""],
  ])("%s", (html, text) => {
    expect(fieldMessage(field(html))).toBe(text);
  });
});

describe("installFieldMessages", () => {
  let remove = () => {};
  afterEach(() => remove());

  it("refuses an empty required field in Uzbek, and the field loses the refusal once typed into", () => {
    remove = installFieldMessages(document);
    const login = field('<input required value="">') as HTMLInputElement;
    expect(login.form!.checkValidity()).toBe(false);
    expect(login.validationMessage).toBe("Iltimos, ushbu maydonni to'ldiring.");
    login.value = "kassir_dilnoza";
    login.dispatchEvent(new Event("input", { bubbles: true }));
    expect(login.checkValidity()).toBe(true);
  });

  it("a value a script set is checked afresh when the form is sent, so it is not refused by the old text", () => {
    remove = installFieldMessages(document);
    const login = field('<input required value="">') as HTMLInputElement;
    login.form!.checkValidity();
    login.value = "kassir_dilnoza";
    expect(login.checkValidity()).toBe(false);
    login.form!.querySelector("button")!.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    expect(login.checkValidity()).toBe(true);
  });

  it("taken back, it leaves the web view's own texts", () => {
    installFieldMessages(document)();
    const login = field('<input required value="">');
    login.form!.checkValidity();
    expect(login.validationMessage).not.toBe("Iltimos, ushbu maydonni to'ldiring.");
  });
});
