import { DeadlineField } from "../components/DeadlineField";
import type { User } from "../lib/types";
import { Select, TextArea, fieldLook } from "../components/Field";

export interface OrderExtrasValue {
  deadline: string;
  /** Some parts of the deadline typed and not all: the order may not be saved. */
  deadlineIncomplete?: boolean;
  designerId: string;
  task: string;
}

export const emptyExtras: OrderExtrasValue = { deadline: "", deadlineIncomplete: false, designerId: "", task: "" };

interface OrderExtrasProps {
  value: OrderExtrasValue;
  onChange: (value: OrderExtrasValue) => void;
  designers: User[];
}

const label = "mb-1 block text-sm font-medium text-slate-700 dark:text-slate-200";

/** Deadline, designer and the designer's task. The task stays when the designer is unchosen. */
export function OrderExtras({ value, onChange, designers }: OrderExtrasProps) {
  const set = (patch: Partial<OrderExtrasValue>) => onChange({ ...value, ...patch });
  return (
    // Side by side only where the card itself has the room (a container query), whatever the window's width.
    <div className="@container">
      <div className="grid gap-3 @md:grid-cols-2">
      <label className="block">
        <span className={label}>Muddat (Tayyor bo'lishi)</span>
        <DeadlineField
          value={value.deadline}
          incomplete={value.deadlineIncomplete ?? false}
          onChange={(deadline, deadlineIncomplete) => set({ deadline, deadlineIncomplete })}
          inputClassName={`w-full ${fieldLook()}`}
          ariaLabel="Muddat (Tayyor bo'lishi)"
        />
      </label>
      <label className="block">
        <span className={label}>Dizaynerga biriktirish (ixtiyoriy)</span>
        <Select value={value.designerId} onChange={(e) => set({ designerId: e.target.value })} className="w-full">
          <option value="">-- Tanlanmagan --</option>
          {designers.map((d) => (
            <option key={d.id} value={String(d.id)}>
              {d.username}
            </option>
          ))}
        </Select>
      </label>
      {value.designerId !== "" && (
        <label className="block @md:col-span-2">
          <span className={label}>Vazifa tavsifi (Dizayner uchun)</span>
          <TextArea
            rows={3}
            value={value.task}
            placeholder="Dizayner nima qilishi kerak? (Masalan: Akmal aka uchun 3x6 banner dizayni, qizil fonda)"
            onChange={(e) => set({ task: e.target.value })}
            className="w-full"
          />
        </label>
      )}
      </div>
    </div>
  );
}
