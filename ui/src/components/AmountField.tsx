import { useId, type KeyboardEvent } from "react";
import { amountProblem } from "../lib/amount";
import { FieldMessage, Input, type FieldSkin } from "./Field";

interface AmountFieldProps {
  value: string;
  onChange: (text: string) => void;
  /** Quantities and rates take a decimal point; so'm amounts do not. */
  fraction?: boolean;
  /** The field's name when no <label> around it gives one. */
  ariaLabel?: string;
  placeholder?: string;
  /** A word drawn inside the field's right end ("so'm", "$"). */
  suffix?: string;
  disabled?: boolean;
  /** Locked while keeping the focus (a disabled field drops it). */
  readOnly?: boolean;
  autoFocus?: boolean;
  required?: boolean;
  /** A refusal of the form's own (an amount that reads but may not be used), shown when the text itself reads. */
  refusal?: string;
  /** Runs on Enter, e.g. the form's primary action. */
  onEnter?: () => void;
  /** The field's skin; its size (width, padding) is inputClassName. */
  skin?: FieldSkin;
  inputClassName?: string;
  className?: string;
  /** Lines kept under the field for a refusal (see FieldMessage). */
  messageLines?: 1 | 2;
}

/**
 * A text field for an amount or a quantity. A text field, not a number input:
 * number inputs show "200 000" while their value is "", and web views differ
 * in what they let through. What does not read as a number is named under the
 * field as it is typed; the form refuses to send it.
 */
export function AmountField(props: AmountFieldProps) {
  const { value, onChange, fraction = false, ariaLabel, placeholder, suffix, disabled, readOnly, autoFocus, required, refusal = "", onEnter, skin, inputClassName = "", className = "", messageLines } = props;
  const problem = amountProblem(value, { fraction }) || refusal;
  const messageId = useId();
  const enter = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter" && onEnter) {
      event.preventDefault();
      onEnter();
    }
  };
  return (
    <div className={className}>
      <div className="relative">
        <Input
          skin={skin}
          type="text"
          inputMode={fraction ? "decimal" : "numeric"}
          autoComplete="off"
          aria-label={ariaLabel}
          aria-invalid={problem !== "" || undefined}
          aria-describedby={problem !== "" ? messageId : undefined}
          value={value}
          placeholder={placeholder}
          disabled={disabled}
          readOnly={readOnly}
          autoFocus={autoFocus}
          required={required}
          onChange={(e) => onChange(e.target.value)}
          onKeyDown={enter}
          className={`${inputClassName} ${suffix ? "pr-12" : ""}`}
        />
        {suffix && <span className="pointer-events-none absolute right-3 top-1/2 -translate-y-1/2 text-xs text-slate-500 dark:text-slate-400">{suffix}</span>}
      </div>
      <FieldMessage id={messageId} text={problem} testId="amount-problem" lines={messageLines} />
    </div>
  );
}
