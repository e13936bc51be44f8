import { Bot, CircleHelp } from "lucide-react";
import type { ReactNode } from "react";
import { settings } from "../lib/settings";
import { Button } from "../components/Button";
import { DialogFrame } from "./DialogFrame";

interface GuideModalProps {
  isOpen: boolean;
  onClose: () => void;
}

interface FlowEntryProps {
  badge: string;
  badgeClass: string;
  title: string;
  children: ReactNode;
}

function FlowEntry({ badge, badgeClass, title, children }: FlowEntryProps) {
  return (
    <li className="flex gap-3">
      <span
        className={`flex h-9 min-w-9 shrink-0 items-center justify-center rounded-lg px-2 text-xs font-bold ${badgeClass}`}
      >
        {badge}
      </span>
      <div>
        <p className="font-semibold text-slate-800 dark:text-slate-100">{title}</p>
        <p className="text-sm text-slate-600 dark:text-slate-400">{children}</p>
      </div>
    </li>
  );
}

/** The fixed help text behind the header's "Qo'llanma" button. */
export function GuideModal({ isOpen, onClose }: GuideModalProps) {
  if (!isOpen) return null;
  return <GuidePanel onClose={onClose} />;
}

function GuidePanel({ onClose }: { onClose: () => void }) {
  const bot = settings.telegramBotHandle;

  return (
    <DialogFrame
      look="sheet"
      titleId="guide-title"
      title="Dasturdan foydalanish qo'llanmasi"
      icon={<CircleHelp className="h-6 w-6" />}
      onClose={onClose}
      panelClassName="max-w-2xl"
    >
      <div className="max-h-[70vh] space-y-6 overflow-y-auto px-6 py-5 scrollbar-thin scrollbar-thumb-slate-300 dark:scrollbar-thumb-slate-700">
          <section className="rounded-xl border border-amber-200 bg-amber-50 p-4 dark:border-amber-900/60 dark:bg-amber-950/30">
            <h3 className="mb-2 flex items-center gap-2 font-bold text-amber-800 dark:text-amber-300">
              <Bot className="h-5 w-5" />
              1. Telegram ID ni kiritish (ENG MUHIM!)
            </h3>
            <p className="mb-3 text-sm text-slate-700 dark:text-slate-300">
              Pechatchilar va dizaynerlar buyurtmalarni Telegram orqali qabul qiladi. Shuning uchun har bir
              xodimning Telegram ID raqami uni qo'shishdan oldin kiritilishi shart.
            </p>
            <ol className="list-decimal space-y-1 pl-5 text-sm text-slate-700 dark:text-slate-300">
              <li>
                Xodim Telegramda tizim botini ochadi: <b>{bot}</b> (yoki korxonangizning o'z boti).
              </li>
              <li>
                Botga <b>/start</b> buyrug'ini yuboradi.
              </li>
              <li>
                Bot javob beradi: <b>Sizning Telegram ID raqamingiz: 123456789</b>
              </li>
              <li>Shu raqam xodim "Xodimlar" bo'limida qo'shilayotganda kiritiladi.</li>
            </ol>
          </section>

          <section>
            <h3 className="mb-3 font-bold text-slate-900 dark:text-white">2. Dastur qanday ishlaydi? (Ish oqimi)</h3>
            <ul className="space-y-3">
              <FlowEntry
                badge="POS"
                badgeClass="bg-indigo-100 text-indigo-700 dark:bg-indigo-900/50 dark:text-indigo-300"
                title="Oddiy Mijozlar (Kassa)"
              >
                Xizmatlar savatga qo'shiladi, mijozning ismi yoziladi, to'lov naqd yoki karta orqali qabul qilinadi
                va chek chop etiladi.
              </FlowEntry>
              <FlowEntry
                badge="B2B"
                badgeClass="bg-emerald-100 text-emerald-700 dark:bg-emerald-900/50 dark:text-emerald-300"
                title="Yuridik va Dilerlar"
              >
                Doimiy tashkilotlar uchun: buyurtmani oldindan to'lovsiz ochish mumkin, oylik qarzlar qayd etib
                boriladi.
              </FlowEntry>
              <FlowEntry
                badge="🖨️"
                badgeClass="bg-purple-100 text-purple-700 dark:bg-purple-900/50 dark:text-purple-300"
                title="Dizaynerlar va Pechatchilar"
              >
                Yangi buyurtmani pechatchi yoki dizaynerning Telegramiga yuborish mumkin. Ular botdagi "Qabul
                qildim", "Tayyor" yoki "Xato chiqdi" tugmalari bilan javob beradi va javob dasturda jonli ko'rinadi.
              </FlowEntry>
              <FlowEntry
                badge="📊"
                badgeClass="bg-amber-100 text-amber-700 dark:bg-amber-900/50 dark:text-amber-300"
                title="Kassa va Hisobotlar"
              >
                Kirim (to'lovlar), chiqim va qarzlar "Hisobotlar" va "Kassa" bo'limlarida avtomatik hisoblanadi.
              </FlowEntry>
            </ul>
          </section>

          <section className="flex gap-3">
            <span className="flex h-9 min-w-9 shrink-0 items-center justify-center rounded-lg bg-sky-100 px-2 text-xs dark:bg-sky-900/50">
              📱
            </span>
            <div>
              <h3 className="mb-1 font-bold text-slate-900 dark:text-white">3. Telefon (Mobil) orqali ishlash</h3>
              <p className="text-sm text-slate-600 dark:text-slate-400">
                Dastur telefonda Telegram orqali ochilganda "Bosh menyu" yuqori chap burchakdagi ( ≡ ) tugmasi
                bilan ochiladi. Shu menyuda "Profilingiz" (ism va lavozim) hamda bo'limlar ko'rinadi. Telefon
                printerga ulangan bo'lsa, shartnomalarni telefondan ham chop etish mumkin.
              </p>
            </div>
          </section>
        </div>

      <div className="border-t border-slate-200 px-6 py-4 text-right dark:border-slate-800">
        <Button type="button" primary onClick={onClose} className="rounded-xl px-6 py-2.5 font-semibold">
          Tushunarli
        </Button>
      </div>
    </DialogFrame>
  );
}
