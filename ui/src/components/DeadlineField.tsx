import { TypedDateField } from "./TypedDateField";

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

/** An order's deadline: day, month, year, hour and minute, typed in that order. */
export function DeadlineField(props: DeadlineFieldProps) {
  return <TypedDateField {...props} withTime incompleteText={DEADLINE_INCOMPLETE} />;
}
