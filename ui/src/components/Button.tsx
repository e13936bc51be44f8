import { useLayoutEffect, useRef, useState, type ComponentPropsWithRef, type MouseEvent } from "react";
import { pointerNow, takesStep, type Spot } from "./clickGuard";

/** The page's button colours: the one place each is written. "plain" leaves them to the caller (tabs, icons, rows). */
export type ButtonVariant = "primary" | "secondary" | "danger" | "success" | "plain";

const variants: Record<ButtonVariant, string> = {
  primary: "bg-indigo-600 text-white hover:bg-indigo-700",
  secondary: "bg-slate-100 text-slate-700 hover:bg-slate-200 dark:bg-slate-700 dark:text-slate-200 dark:hover:bg-slate-600",
  danger: "bg-rose-600 text-white hover:bg-rose-700",
  success: "bg-emerald-700 text-white hover:bg-emerald-800",
  plain: "",
};

/** The keyboard's focus, drawn outside the button so it shows on every colour, in both themes. */
export const focusRing =
  "outline-none focus-visible:outline-2 focus-visible:outline-solid focus-visible:outline-offset-2 focus-visible:outline-indigo-500 dark:focus-visible:outline-indigo-300 " +
  "in-data-keys:focus:outline-2 in-data-keys:focus:outline-solid in-data-keys:focus:outline-offset-2 in-data-keys:focus:outline-indigo-500 dark:in-data-keys:focus:outline-indigo-300";

/** The shape of the buttons at a dialog's foot (padding, rounding, weight, the disabled look). */
export const dialogButtonShape = "rounded-xl py-2.5 font-semibold transition-colors disabled:cursor-not-allowed disabled:opacity-50";

interface ButtonProps extends Omit<ComponentPropsWithRef<"button">, "onClick"> {
  variant?: ButtonVariant;
  /** Shape and layout: padding, width, rounding, type, the disabled look. */
  className?: string;
  /** The button Enter presses in a dialog's field. */
  primary?: boolean;
  /** The button Esc presses in a dialog without a ×. */
  cancel?: boolean;
  /** The step. While a promise it returns is pending, further clicks do nothing. */
  onClick?: (event: MouseEvent<HTMLButtonElement>) => unknown;
}

function pointerSpot(event: MouseEvent<HTMLButtonElement>) {
  // The keyboard and scripts click with a count of 0 or at the page's corner.
  if (!event.nativeEvent.isTrusted || event.detail < 1 || (event.clientX === 0 && event.clientY === 0)) return null;
  return { x: event.clientX, y: event.clientY };
}

/**
 * A button in one of the variants' colours on the caller's shape, with the
 * keyboard's focus ring. A click takes one step: the second click of a double
 * click, a click while the last step is still on its way, and a click that
 * lands only because the button appeared under a still pointer do nothing.
 * Everything else is the native button's, its type included.
 */
export function Button({ variant = "primary", className = "", primary, cancel, onClick, ...rest }: ButtonProps) {
  const pending = useRef(false);
  const [busy, setBusy] = useState(false);
  const appeared = useRef<Spot | null>(null);
  useLayoutEffect(() => {
    appeared.current = pointerNow(performance.now());
  }, []);

  const click = (event: MouseEvent<HTMLButtonElement>) => {
    const now = performance.now();
    const facts = { now, detail: event.detail, spot: pointerSpot(event), pending: pending.current, appeared: appeared.current };
    if (!takesStep(facts)) {
      event.preventDefault();
      event.stopPropagation();
      return;
    }
    const result = onClick?.(event);
    if (result instanceof Promise) {
      pending.current = true;
      setBusy(true);
      const done = () => {
        pending.current = false;
        setBusy(false);
      };
      result.then(done, done);
    }
  };

  return (
    <button
      data-primary={primary ? "" : undefined}
      data-cancel={cancel ? "" : undefined}
      aria-busy={busy || undefined}
      className={`${className} ${variants[variant]} ${focusRing}`}
      onClick={click}
      {...rest}
    />
  );
}
