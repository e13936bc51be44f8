// The fixed texts the pages send as statuses, payment types and roles, or
// compare rows with, each named once with who writes it and who compares it.
// The back end's copy is src/records/vocabulary.h: the same groups with the
// same texts, which the vocabulary test (tests/source/vocabulary.test.mjs)
// checks against this file and the SQL of src/commands/. Texts are compared
// byte for byte, and the back end stores whatever status text a page sends.

/** orders.status */
export const OrderStatus = {
  /** Written by the back end for a counter order and for a corporate order on credit or transfer; compared by the corporate desk's approval. */
  awaitingPayment: "To'lov kutilmoqda",
  /** Written by the back end (other orders, and after a payment); compared by the desks' send-to-print. */
  new: "Yangi",
  /** Written by the back end on assignment; compared by the designer board. */
  sentToDesigner: "Dizaynerga yuborildi",
  /** Written by no page; the back end consumes an order's materials when a status change sets it. */
  inProduction: "Ishlab chiqarishda",
  /** Written by the board's "Qabul qilish"; compared by the board. */
  inDesign: "Dizayn jarayonida",
  /** Written by the administrator's rework return; compared by the board. */
  returnedForRework: "Qayta ishlashga qaytarildi",
  /** Written by the board's "Adminga yuborish"; compared by the desks' send-to-print (administrator only). */
  awaitingApproval: "Tasdiqlash kutilmoqda",
  /** Written by send-to-print; the three print statuses are compared by the desks' "Yakunlash". */
  sentToPrint: "pechatga_otkazildi",
  sentToPrintUpper: "PECHATGA_OTKAZILDI",
  inPrint: "pechatda",
  /** Written by the desks' "Yakunlash"; the back end's archiving takes it beside the two below. */
  completedAtDesk: "Yakunlangan",
  /** Written by no page (the remote service and earlier versions); finished statuses the back end archives. */
  finished: "Yakunlandi",
  done: "Tugatildi",
} as const;

/** orders.payment_type: the terms of an order, chosen at the desks; the back end opens a debt for credit. */
export const OrderPaymentType = {
  cash: "naqd",
  credit: "nasiya",
  /** Written by no page; a corporate order on it awaits payment. */
  transfer: "perechisleniya",
} as const;

/** payments.payment_type: how a payment is made; the pages send these, the back end stores them as sent. */
export const PaymentMethod = {
  cash: "Naqd",
  click: "Click",
  card: "Plastik",
  transfer: "Perechisleniya",
} as const;
export type PaymentMethod = (typeof PaymentMethod)[keyof typeof PaymentMethod];
/** The payment dialogs' choices, in this order. */
export const PAYMENT_METHODS: readonly PaymentMethod[] = Object.values(PaymentMethod);
/** Where a payment dialog starts. */
export const DEFAULT_PAYMENT_METHOD: PaymentMethod = PaymentMethod.cash;
/** The corporate desk's approval: the whole debt as one bank transfer. */
export const TRANSFER_PAYMENT_METHOD: PaymentMethod = PaymentMethod.transfer;

/** orders.debt_status and debts.status: written by the back end; compared by the debts screen. */
export const DebtStatus = {
  open: "faol",
  closed: "yopilgan",
} as const;

/** debts.status of a row made by hand in older data: no command writes it; the debts screen shows such rows and deletes them. */
export const MANUAL_DEBT_STATUS = "Qo'lda kiritilgan";

/** expenses.type: written by the cash book; compared by the cash book and the reports. */
export const FlowDirection = {
  in: "kirim",
  out: "chiqim",
} as const;

/** users.role: the staff screen stores any typed text; these are the ones the pages compare. */
export const Role = {
  /** The administrator's screens, buttons and whole cash book. */
  admin: "admin",
  /** Either opens on the designer board. */
  designer: "dizayner",
  designerInEnglish: "designer",
  /** The printers a send-to-print can name; its quick add writes it. */
  printer: "pechatchi",
} as const;

// Roles are compared exactly: "Admin" or "Dizayner" is neither.
export function isAdmin(role: string | undefined): boolean {
  return role === Role.admin;
}

export function isDesigner(role: string | undefined): boolean {
  return role === Role.designer || role === Role.designerInEnglish;
}
