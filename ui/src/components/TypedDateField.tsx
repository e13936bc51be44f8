import { CalendarDate, CalendarDateTime, type DateValue } from "@internationalized/date";
import { useContext, useEffect, useId, useMemo, useRef, useState, type MouseEvent, type PointerEvent } from "react";
import { DateField, DateFieldStateContext, DateInput, DateSegment, I18nProvider } from "react-aria-components";

interface TypedDateFieldProps {
  /** "" or a whole "YYYY-MM-DD" (with `withTime`: "YYYY-MM-DDTHH:MM"). */
  value: string;
  /** Whether some of its parts are typed and others not. */
  incomplete: boolean;
  onChange: (value: string, incomplete: boolean) => void;
  /** Hours and minutes after the date. */
  withTime: boolean;
  /** Named under the field once the person leaves it partly typed. */
  incompleteText: string;
  /** The look of the box (border, padding, width). */
  inputClassName: string;
  ariaLabel?: string;
  required?: boolean;
}

// Day, month and year in that order, as "uz-UZ" writes dates. A web view
// whose ICU writes Uzbek dates otherwise (Chromium's: year first) gets
// "en-GB", which has the same order and forms and is in every ICU build.
const dayFirst = (locale: string) =>
  new Intl.DateTimeFormat(locale, { day: "2-digit", month: "2-digit", year: "numeric" }).formatToParts(new Date(2026, 11, 20))[0]?.type === "day";
const FIELD_LOCALE = dayFirst("uz-UZ") ? "uz-UZ" : "en-GB";

const STORED = /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2}))?/;

/** The field's value from its text; null for "" or a text of another form. */
export function parseFieldValue(text: string, withTime: boolean): DateValue | null {
  const m = STORED.exec(text);
  if (!m) return null;
  const [year, month, day, hour, minute] = m.slice(1).map((part) => Number(part ?? 0));
  return withTime ? new CalendarDateTime(year, month, day, hour, minute) : new CalendarDate(year, month, day);
}

/** The text the pages send: "YYYY-MM-DD", or "YYYY-MM-DDTHH:MM" with the time. */
export function fieldValueText(value: DateValue, withTime: boolean): string {
  return value.toString().slice(0, withTime ? 16 : 10);
}

/**
 * Keeps the owner's `incomplete` equal to what the segments show: some typed,
 * some not. The library reports only whole values, so the parts are read here.
 */
function PartsWatch({ value, incomplete, onChange }: Pick<TypedDateFieldProps, "value" | "incomplete" | "onChange">) {
  const state = useContext(DateFieldStateContext);
  const editable = state?.segments.filter((s) => s.isEditable) ?? [];
  const typed = editable.filter((s) => !s.isPlaceholder).length;
  const partial = typed > 0 && typed < editable.length;
  const typedBefore = useRef(typed);
  useEffect(() => {
    const clearedNow = typed === 0 && typedBefore.current > 0;
    typedBefore.current = typed;
    // Every part cleared by hand: the field is empty (a stored text of another
    // form, shown as nothing, stays as it is until the person types).
    if (clearedNow) {
      if (value !== "" || incomplete) onChange("", false);
    } else if (partial !== incomplete) onChange(value, partial);
  }, [typed, partial, incomplete, value, onChange]);
  return null;
}

/**
 * A date (and time) typed as it is read: day, month, year, then hour and
 * minute, each part moving on by itself once full. WebKitGTK's native date
 * inputs cannot be typed into that way (a click opens a calendar that eats the
 * digits; typed digits keep overwriting the day) and draw today's date in an
 * empty field. Here an empty field draws no text, a click into an empty field
 * starts at the day, and a partly typed one is named under the field once the
 * person leaves it: the forms refuse to send it.
 */
export function TypedDateField(props: TypedDateFieldProps) {
  const { value, incomplete, onChange, withTime, incompleteText, inputClassName, ariaLabel, required } = props;
  const messageId = useId();
  const [focused, setFocused] = useState(false);
  // One object per text: the library starts its parts afresh whenever the value object changes.
  const parsed = useMemo(() => parseFieldValue(value, withTime), [value, withTime]);
  const empty = value === "" && !incomplete;
  // Named once the person leaves the field, not while the parts are being typed.
  const shown = incomplete && !focused;

  // A click anywhere in an empty field lands on its first part (a click on an
  // invisible month would otherwise take the day's digits).
  // Capturing, before the part under the pointer takes the focus natively.
  const startAtFirstPart = (event: PointerEvent<HTMLDivElement> | MouseEvent<HTMLDivElement>) => {
    if (!empty) return;
    const first = event.currentTarget.querySelector<HTMLElement>('[role="spinbutton"]');
    if (!first) return;
    event.preventDefault();
    event.stopPropagation();
    if (document.activeElement !== first) first.focus();
  };

  return (
    <div>
      <I18nProvider locale={FIELD_LOCALE}>
        <DateField
          aria-label={ariaLabel}
          value={parsed}
          // Called with whole values and with null once every part is cleared; a
          // part cleared out of a whole value leaves the value as it was and the
          // parts report it as incomplete.
          onChange={(next) => onChange(next ? fieldValueText(next, withTime) : "", false)}
          granularity={withTime ? "minute" : "day"}
          hourCycle={24}
          shouldForceLeadingZeros
          isRequired={required}
          isInvalid={shown}
          validationBehavior="aria"
          onFocusChange={setFocused}
          aria-describedby={shown ? messageId : undefined}
          data-empty={empty || undefined}
          className="group"
        >
          <PartsWatch value={value} incomplete={incomplete} onChange={onChange} />
          <div
            onPointerDownCapture={startAtFirstPart}
            onMouseDownCapture={startAtFirstPart}
            // A <label> around the field would hand the click to the library's hidden
            // form input, which then takes the typing; the parts keep it instead.
            // (Capturing: the library's press handling stops the click's bubbling.)
            onClickCapture={(event) => event.preventDefault()}
          >
          <DateInput
            className={`${inputClassName} flex cursor-text items-center ${shown ? "border-rose-500! dark:border-rose-400!" : ""}`}
          >
            {(segment) => (
              <DateSegment
                segment={segment}
                className={`rounded px-px tabular-nums outline-none focus:bg-indigo-600 focus:text-white data-[placeholder]:text-slate-400 dark:data-[placeholder]:text-slate-500 group-data-[empty]:text-transparent! ${segment.type === "literal" ? "px-0" : ""}`}
              />
            )}
          </DateInput>
          </div>
        </DateField>
      </I18nProvider>
      {shown && (
        <p id={messageId} role="alert" className="mt-1 text-xs font-medium text-rose-700 dark:text-rose-300" data-testid="deadline-problem">
          {incompleteText}
        </p>
      )}
    </div>
  );
}
