// Texts the corporate and dealer desks share: both pick a company.

import type { CustomerPickerTexts } from "./CustomerPicker";

export const companyPickerTexts: CustomerPickerTexts = {
  label: "Mijozni tanlang (Korxona)",
  placeholder: "-- Korxonani ism yoki raqami orqali izlang --",
  noMatch: "Korxona topilmadi",
};

export const NO_COMPANY_MESSAGE = "Iltimos, korxonani tanlang!";
