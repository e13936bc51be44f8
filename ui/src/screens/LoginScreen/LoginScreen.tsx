import { ArrowRight, Building2, CircleHelp, Lock, Phone, Sparkles, User as UserIcon } from "lucide-react";
import { useState, type FormEvent, type ReactNode } from "react";
import { RpcClient } from "../../lib/RpcClient";
import { settings } from "../../lib/settings";
import { StorageKeys } from "../../lib/storage";
import type { User } from "../../lib/types";
import { Button } from "../../components/Button";
import { Input } from "../../components/Field";

interface LoginScreenProps {
  onLogin: (user: User) => void;
}

type Mode = "login" | "register";

function errorText(err: unknown): string {
  if (err instanceof Error && err.message) return err.message;
  return String(err);
}

interface FieldProps {
  label: string;
  icon: ReactNode;
  children: ReactNode;
}

function Field({ label, icon, children }: FieldProps) {
  return (
    <label className="block">
      <span className="mb-1.5 block text-sm font-medium text-slate-700 dark:text-slate-300">{label}</span>
      <span className="relative block">
        <span className="pointer-events-none absolute left-3 top-1/2 -translate-y-1/2 text-slate-500 dark:text-slate-400">{icon}</span>
        {children}
      </span>
    </label>
  );
}

// Room at the left for the field's icon.
const withIcon = "rounded-xl py-3 pl-10 pr-4";

export function LoginScreen({ onLogin }: LoginScreenProps) {
  const [mode, setMode] = useState<Mode>("login");
  const [companyName, setCompanyName] = useState("");
  const [phone, setPhone] = useState("");
  const [username, setUsername] = useState("");
  const [password, setPassword] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");

  const registering = mode === "register";

  const switchMode = (next: Mode) => {
    setMode(next);
    setError("");
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setBusy(true);
    setError("");
    try {
      if (registering) {
        const reply = await RpcClient("register_company", {
          companyName,
          phone,
          username,
          password,
        });
        // Stored before the hand-over so the shell's first calls already carry it.
        localStorage.setItem(StorageKeys.companyId, reply.companyId);
        onLogin(reply.user);
      } else {
        // The password goes as typed; the command service does the hashing.
        const user = await RpcClient("login_user", { username, passwordHash: password });
        if (user.company_id) localStorage.setItem(StorageKeys.companyId, user.company_id);
        onLogin(user);
      }
    } catch (err) {
      setError(errorText(err));
    } finally {
      setBusy(false);
    }
  };

  const tabClass = (active: boolean) =>
    `flex flex-1 items-center justify-center gap-2 rounded-lg py-2.5 text-sm font-semibold transition-colors ${
      active
        ? "bg-white text-indigo-600 shadow-sm dark:bg-slate-700 dark:text-white"
        : "text-slate-500 hover:text-slate-700 dark:text-slate-400 dark:hover:text-slate-200"
    }`;

  return (
    <div data-page="" className="flex min-h-screen items-center justify-center bg-gradient-to-br from-slate-50 via-indigo-50 to-purple-50 p-4 dark:from-slate-950 dark:via-slate-900 dark:to-indigo-950">
      <div className="w-full max-w-md">
        <div className="mb-8 text-center short:mb-4">
          <div className="mx-auto mb-4 flex h-16 w-16 short:mb-2 short:h-12 short:w-12 items-center justify-center rounded-2xl bg-gradient-to-br from-indigo-500 to-purple-600 text-2xl font-bold text-white shadow-xl shadow-indigo-500/30">
            BT
          </div>
          <h1 className="text-3xl short:text-2xl font-bold text-slate-900 dark:text-white">Brovan Telsima CRM</h1>
          <p className="mt-2 text-slate-500 dark:text-slate-400">
            {registering ? "Yangi korxonani ro'yxatdan o'tkazish" : "Boshqaruv tizimiga xavfsiz kirish"}
          </p>
        </div>

        <div className="rounded-3xl border border-slate-200 bg-white p-6 shadow-2xl shadow-slate-200/50 dark:border-slate-800 dark:bg-slate-900 dark:shadow-none sm:p-8 short:sm:p-6">
          <div className="mb-6 short:mb-4 flex gap-1 rounded-xl bg-slate-100 p-1 dark:bg-slate-800">
            <Button variant="plain" type="button" className={tabClass(!registering)} onClick={() => switchMode("login")}>
              Kirish
            </Button>
            <Button variant="plain" type="button" className={tabClass(registering)} onClick={() => switchMode("register")}>
              <Sparkles className="h-4 w-4" />
              Ro'yxatdan o'tish
            </Button>
          </div>

          {error && (
            <div
              role="alert"
              data-testid="login-error"
              className="mb-5 rounded-xl border border-rose-200 bg-rose-50 px-4 py-3 text-sm text-rose-700 dark:border-rose-900 dark:bg-rose-950/50 dark:text-rose-300"
            >
              {error}
            </div>
          )}

          <form onSubmit={submit} className="space-y-4 short:space-y-3">
            {registering && (
              <>
                <Field label="Korxona yoki Sex nomi" icon={<Building2 className="h-5 w-5" />}>
                  <Input
                    type="text"
                    required
                    value={companyName}
                    onChange={(e) => setCompanyName(e.target.value)}
                    placeholder="Masalan: Ideal Print Reklama"
                    skin="form"
                    shape={withIcon}
                    className="w-full"
                  />
                </Field>
                <Field label="Telefon raqam" icon={<Phone className="h-5 w-5" />}>
                  <Input
                    type="tel"
                    required
                    value={phone}
                    onChange={(e) => setPhone(e.target.value)}
                    placeholder="+998 90 123 45 67"
                    skin="form"
                    shape={withIcon}
                    className="w-full"
                  />
                </Field>
              </>
            )}
            <Field label="Foydalanuvchi nomi (Login)" icon={<UserIcon className="h-5 w-5" />}>
              <Input
                type="text"
                required
                autoComplete="username"
                value={username}
                onChange={(e) => setUsername(e.target.value)}
                placeholder={registering ? "O'zingiz uchun login o'ylab toping" : "Loginni kiriting"}
                skin="form"
                shape={withIcon}
                className="w-full"
              />
            </Field>
            <Field label="Parol" icon={<Lock className="h-5 w-5" />}>
              <Input
                type="password"
                required
                autoComplete={registering ? "new-password" : "current-password"}
                value={password}
                onChange={(e) => setPassword(e.target.value)}
                placeholder="••••••••"
                skin="form"
                shape={withIcon}
                className="w-full"
              />
            </Field>

            <Button
              variant="plain"
              type="submit"
              disabled={busy}
              className="flex w-full items-center justify-center gap-2 rounded-xl bg-gradient-to-r from-indigo-600 to-purple-600 py-3 font-semibold text-white shadow-lg shadow-indigo-500/30 transition-opacity hover:opacity-90 disabled:cursor-not-allowed disabled:opacity-60"
            >
              {busy ? (
                "Tekshirilmoqda..."
              ) : registering ? (
                <>
                  Ro'yxatdan O'tish va Boshlash
                  <ArrowRight className="h-5 w-5" />
                </>
              ) : (
                "Kirish"
              )}
            </Button>
          </form>

          <div className="mt-6 short:mt-4 flex items-center justify-between border-t border-slate-100 pt-5 short:pt-4 text-sm dark:border-slate-800">
            <a
              href={settings.supportChatUrl}
              target="_blank"
              rel="noreferrer"
              className="flex items-center gap-1.5 font-medium text-indigo-600 hover:text-indigo-700 dark:text-indigo-400"
            >
              <CircleHelp className="h-4 w-4" />
              Texnik yordam
            </a>
            <span className="text-slate-500 dark:text-slate-400">v1.0.4 Bulutli Tizim</span>
          </div>
        </div>
      </div>
    </div>
  );
}
