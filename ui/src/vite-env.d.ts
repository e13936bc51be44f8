/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_RPC_SERVER_URL?: string;
  readonly VITE_SYNC_SERVICE_A_URL?: string;
  readonly VITE_SYNC_SERVICE_B_URL?: string;
  readonly VITE_SUPPORT_CHAT_URL?: string;
  readonly VITE_RATE_FEED_URL?: string;
  readonly VITE_PRINTER_DEFAULT_PASSWORD?: string;
  readonly VITE_TELEGRAM_BOT_HANDLE?: string;
  readonly VITE_EXECUTOR_COMPANY?: string;
  readonly VITE_EXECUTOR_CITY?: string;
  readonly VITE_EXECUTOR_ADDRESS?: string;
  readonly VITE_EXECUTOR_TAX_ID?: string;
  readonly VITE_EXECUTOR_BANK_ACCOUNT?: string;
  readonly VITE_EXECUTOR_BANK?: string;
  readonly VITE_EXECUTOR_PHONE?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
