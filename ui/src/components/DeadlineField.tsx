import { useId, useRef, useState } from "react";

export const DEADLINE_INCOMPLETE = "Muddat to'liq kiritilmagan: sanani va vaqtni to'liq yozing yoki maydonni tozalang.";

interface DeadlineFieldProps {
  /** The field's value: "" or a whole "YYYY-MM-DDTHH:MM". */
  value: string;
  /** Whether some of its parts are typed and others not. */
  incomplete: boolean;
  onChange: (value: string, incomplete: boolean) => void;
  /** The look of the input (border, padding, width). */
  inputClassName: string;
  ariaLabel?: string;
}

/**
 * A date and time field. WebKitGTK draws an empty one with today's date and
 * a time in a faint colour, which reads as a value (in the dark theme most of
 * all); while only some parts are typed it reports the value "" with
 * validity.badInput and fires no input event. So the empty field draws no
 * text, and a partly typed one is named under the field: the desks refuse to
 * save it.
 */
export function DeadlineField({ value, incomplete, onChange, inputClassName, ariaLabel }: DeadlineFieldProps) {
  const ref = useRef<HTMLInputElement>(null);
  const messageId = useId();
  const [focused, setFocused] = useState(false);
  const read = () => {
    const input = ref.current;
    if (!input) return;
    const partial = input.value === "" && input.validity.badInput;
    if (input.value !== value || partial !== incomplete) onChange(input.value, partial);
  };
  const empty = value === "" && !incomplete;
  // Named once the person leaves the field, not while the parts are being typed.
  const shown = incomplete && !focused;
  return (
    <div>
      <input
        ref={ref}
        type="datetime-local"
        aria-label={ariaLabel}
        value={value}
        data-empty={empty || undefined}
        aria-invalid={shown || undefined}
        aria-describedby={shown ? messageId : undefined}
        onChange={read}
        onKeyUp={read}
        onFocus={() => setFocused(true)}
        onBlur={() => {
          setFocused(false);
          read();
        }}
        className={`${inputClassName} data-[empty]:text-transparent ${shown ? "border-rose-500! dark:border-rose-400!" : ""}`}
      />
      {shown && (
        <p id={messageId} role="alert" className="mt-1 text-xs font-medium text-rose-700 dark:text-rose-300" data-testid="deadline-problem">
          {DEADLINE_INCOMPLETE}
        </p>
      )}
    </div>
  );
}
