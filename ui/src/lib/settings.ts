// Page settings, fixed at build time from the VITE_* variables (defaults in ui/.env).

const env = import.meta.env;

function text(value: string | undefined): string {
  return value ?? "";
}

export const settings = {
  // Empty means the pages' own origin: requests then go to "/api/rpc" relative to it.
  rpcServerUrl: text(env.VITE_RPC_SERVER_URL).replace(/\/+$/, ""),
  syncServiceAUrl: text(env.VITE_SYNC_SERVICE_A_URL),
  syncServiceBUrl: text(env.VITE_SYNC_SERVICE_B_URL),
  supportChatUrl: text(env.VITE_SUPPORT_CHAT_URL),
  rateFeedUrl: text(env.VITE_RATE_FEED_URL),
  printerDefaultPassword: text(env.VITE_PRINTER_DEFAULT_PASSWORD),
  telegramBotHandle: text(env.VITE_TELEGRAM_BOT_HANDLE),
  executor: {
    company: text(env.VITE_EXECUTOR_COMPANY),
    city: text(env.VITE_EXECUTOR_CITY),
    address: text(env.VITE_EXECUTOR_ADDRESS),
    taxId: text(env.VITE_EXECUTOR_TAX_ID),
    bankAccount: text(env.VITE_EXECUTOR_BANK_ACCOUNT),
    bank: text(env.VITE_EXECUTOR_BANK),
    phone: text(env.VITE_EXECUTOR_PHONE),
  },
};
