// The fixed texts that the back end writes into vocabulary columns or
// compares them with, each named once, with who writes it and who compares
// it. They are stored and compared byte for byte; no column restricts its
// values, so a status change stores whatever text the page sends.
//
// The pages' ui/src/lib/vocabulary.ts holds the same groups with the same
// texts (AuditAction and SyncQueueAction are the back end's alone), and
// every fixed text in the SQL of src/commands/ is one of these: the
// vocabulary test (tests/source/vocabulary.test.mjs) reads the three and
// fails on a text that stands in one but not in the others.
//
// Where a text stands inside an SQL statement it stays there as an SQL
// literal (apostrophe doubled), so the statement reads as it runs; the line
// of each text names those statements too. The pages' own copy of these
// texts is ui/src/lib/vocabulary.ts.
#ifndef BROVAN_RECORDS_VOCABULARY_H_
#define BROVAN_RECORDS_VOCABULARY_H_

#include <string_view>

// orders.status and status_history.status.
struct OrderStatus {
  // Written by create_order (always, in its INSERT) and by
  // create_corporate_order on credit or transfer terms. Compared by
  // add_payment's status statement, which moves it to kNew.
  static constexpr std::string_view kAwaitingPayment = "To'lov kutilmoqda";
  // Written by create_corporate_order on other terms, by create_dealer_order
  // (in its INSERT) and by both payment commands' status statements.
  // Compared by the desks (send to print).
  static constexpr std::string_view kNew = "Yangi";
  // Written by assign_to_designer. Compared by the designer board.
  static constexpr std::string_view kSentToDesigner = "Dizaynerga yuborildi";
  // Written by the pages through update_order_status (the board, the desks'
  // send-to-print) and stored as sent; compared by the pages only.
  static constexpr std::string_view kInDesign = "Dizayn jarayonida";
  static constexpr std::string_view kReturnedForRework = "Qayta ishlashga qaytarildi";
  static constexpr std::string_view kAwaitingApproval = "Tasdiqlash kutilmoqda";
  static constexpr std::string_view kSentToPrint = "pechatga_otkazildi";
  static constexpr std::string_view kSentToPrintUpper = "PECHATGA_OTKAZILDI";
  static constexpr std::string_view kInPrint = "pechatda";
  // Written by nothing here: a status change stores it as any text. Compared
  // by update_order_status, which consumes the order's materials for it.
  static constexpr std::string_view kInProduction = "Ishlab chiqarishda";
  // Written by the desks' "Yakunlash" through update_order_status. Compared
  // by archive_old_orders' UPDATE in maintenance.cc, beside the two below.
  static constexpr std::string_view kCompletedAtDesk = "Yakunlangan";
  // Written by nothing in this program (the remote service and earlier
  // versions). Compared by archive_old_orders' UPDATE in maintenance.cc:
  // with kCompletedAtDesk, the finished statuses whose orders are archived.
  static constexpr std::string_view kFinished = "Yakunlandi";
  static constexpr std::string_view kDone = "Tugatildi";
};

// orders.payment_type: the terms of an order.
struct OrderPaymentType {
  // Written by the order creation commands when none is given.
  static constexpr std::string_view kCash = "naqd";
  // Compared by order creation: credit opens a debts row; credit and
  // transfer leave a corporate order awaiting payment.
  static constexpr std::string_view kCredit = "nasiya";
  static constexpr std::string_view kTransfer = "perechisleniya";
};

// payments.payment_type: how one payment was made. The back end writes only
// kCash, for an order's initial payment (the INSERT in orders.cc); the pages
// send the others and the back end stores them as sent.
struct PaymentMethod {
  static constexpr std::string_view kCash = "Naqd";
  static constexpr std::string_view kClick = "Click";
  static constexpr std::string_view kCard = "Plastik";
  static constexpr std::string_view kTransfer = "Perechisleniya";
};

// expenses.type and inventory_transactions.type: money or stock coming in
// or going out. Written by the cash book as the pages send it, by an
// employee payment and by production's consumption (kOut), by material
// creation and stock receipt (kIn); a cash-book entry without one reads as
// kOut. Compared by the stock and report statements and by the pages.
struct FlowDirection {
  static constexpr std::string_view kIn = "kirim";
  static constexpr std::string_view kOut = "chiqim";
};

// users.role. Written by the staff screen as typed (any text), by the
// send-to-print dialog's quick add (kPrinter) and by the seed (kAdmin). Compared by get_expenses (kAdmin sees the whole book) and
// by the pages: kAdmin for the administrator's screens and buttons, the two
// designer texts for the designer board, kPrinter for the printer list.
struct Role {
  static constexpr std::string_view kAdmin = "admin";
  static constexpr std::string_view kDesigner = "dizayner";
  static constexpr std::string_view kDesignerInEnglish = "designer";
  static constexpr std::string_view kPrinter = "pechatchi";
};

// sync_queue.action: a status message kept for sending later. Written by
// update_order_status; the pages never see it.
struct SyncQueueAction {
  static constexpr std::string_view kUpdateStatus = "UPDATE_STATUS";
};

// orders.debt_status and debts.status. Written by order creation and by the
// debts-row resync (payments.cc); compared by the debts screen. A debts row
// whose status cannot be read lists as kOpen.
struct DebtStatus {
  static constexpr std::string_view kOpen = "faol";
  static constexpr std::string_view kClosed = "yopilgan";
};

// audit_logs.action of the commands' own audit rows. add_audit_log stores
// whatever action its caller sends; these are the fixed ones, which
// add_audit_row writes into its statement as an SQL literal, so an action
// is never a caller's text. Nothing compares them; the audit screen shows
// them.
struct AuditAction {
  std::string_view text;

  static const AuditAction kNewCustomer;
  static const AuditAction kCustomerUpdated;
  static const AuditAction kCustomerDeleted;
  static const AuditAction kNewPosOrder;
  static const AuditAction kNewCorporateOrder;
  static const AuditAction kNewDealerOrder;
  static const AuditAction kOrderEdited;
  static const AuditAction kOrderDeleted;
  static const AuditAction kStatusChanged;
  static const AuditAction kNewUser;
  static const AuditAction kUserUpdated;
  static const AuditAction kSalaryUpdated;
  static const AuditAction kUserDeleted;
  static const AuditAction kPaymentMade;
  static const AuditAction kCorporatePaymentReceived;
  static const AuditAction kNewService;
  static const AuditAction kServiceDeleted;
  static const AuditAction kNewMaterial;
  static const AuditAction kStockReceived;
  // create_expense writes this one in its own statement (cash_book.cc), the
  // only audit row that names the acting user.
  static const AuditAction kNewCashEntry;
  // delete_expense and delete_material write this one through
  // add_audit_log.
  static const AuditAction kDeleted;
};

// customers.cc
inline constexpr AuditAction AuditAction::kNewCustomer{"YANGI MIJOZ"};
inline constexpr AuditAction AuditAction::kCustomerUpdated{"MIJOZ YANGILANDI"};
inline constexpr AuditAction AuditAction::kCustomerDeleted{"MIJOZ O'CHIRILDI"};
// orders.cc
inline constexpr AuditAction AuditAction::kNewPosOrder{"YANGI BUYURTMA (POS)"};
inline constexpr AuditAction AuditAction::kNewCorporateOrder{"YANGI BUYURTMA (KORPORATIV)"};
inline constexpr AuditAction AuditAction::kNewDealerOrder{"YANGI BUYURTMA (DILLER)"};
inline constexpr AuditAction AuditAction::kOrderEdited{"BUYURTMA TAHRIRLANDI"};
inline constexpr AuditAction AuditAction::kOrderDeleted{"BUYURTMA O'CHIRILDI"};
// workflow.cc
inline constexpr AuditAction AuditAction::kStatusChanged{"STATUS O'ZGARDI"};
// users.cc
inline constexpr AuditAction AuditAction::kNewUser{"YANGI XODIM"};
inline constexpr AuditAction AuditAction::kUserUpdated{"XODIM YANGILANDI"};
inline constexpr AuditAction AuditAction::kSalaryUpdated{"OYLIK YANGILANDI"};
inline constexpr AuditAction AuditAction::kUserDeleted{"XODIM O'CHIRILDI"};
// payments.cc
inline constexpr AuditAction AuditAction::kPaymentMade{"TO'LOV QILINDI"};
inline constexpr AuditAction AuditAction::kCorporatePaymentReceived{"YURIDIK TO'LOV QABUL QILINDI"};
// catalogue.cc
inline constexpr AuditAction AuditAction::kNewService{"YANGI XIZMAT"};
inline constexpr AuditAction AuditAction::kServiceDeleted{"XIZMAT O'CHIRILDI"};
inline constexpr AuditAction AuditAction::kNewMaterial{"YANGI MATERIAL"};
inline constexpr AuditAction AuditAction::kStockReceived{"OMBORGA KIRIM"};
// cash_book.cc, catalogue.cc
inline constexpr AuditAction AuditAction::kNewCashEntry{"YANGI XARAJAT/KIRIM"};
inline constexpr AuditAction AuditAction::kDeleted{"O'CHIRILDI"};

#endif  // BROVAN_RECORDS_VOCABULARY_H_
