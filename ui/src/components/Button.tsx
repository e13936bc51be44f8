import type { ButtonHTMLAttributes } from "react";

/** The page's button colours: the one place each is written. */
export type ButtonVariant = "primary" | "secondary" | "danger" | "success";

const variants: Record<ButtonVariant, string> = {
  primary: "bg-indigo-600 text-white hover:bg-indigo-700",
  secondary: "bg-slate-100 text-slate-700 hover:bg-slate-200 dark:bg-slate-700 dark:text-slate-200 dark:hover:bg-slate-600",
  danger: "bg-rose-600 text-white hover:bg-rose-700",
  success: "bg-emerald-700 text-white hover:bg-emerald-800",
};

/** The shape of the buttons at a dialog's foot (padding, rounding, weight, the disabled look). */
export const dialogButtonShape = "rounded-xl py-2.5 font-semibold transition-colors disabled:cursor-not-allowed disabled:opacity-50";

interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  /** Shape and layout: padding, width, rounding, type, the disabled look. */
  className?: string;
  /** The button Enter presses in a dialog's field. */
  primary?: boolean;
  /** The button Esc presses in a dialog without a ×. */
  cancel?: boolean;
}

/**
 * A button in one of the variants' colours on the caller's shape. Everything
 * else is the native button's, its type included.
 */
export function Button({ variant = "primary", className = "", primary, cancel, ...rest }: ButtonProps) {
  return (
    <button
      data-primary={primary ? "" : undefined}
      data-cancel={cancel ? "" : undefined}
      className={`${className} ${variants[variant]}`}
      {...rest}
    />
  );
}
