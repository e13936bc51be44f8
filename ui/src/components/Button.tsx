import type { ButtonHTMLAttributes } from "react";

/** The page's button colours; the shape (padding, width, rounding) comes from the caller. */
export type ButtonVariant = "primary" | "secondary" | "danger" | "success";

const variants: Record<ButtonVariant, string> = {
  primary: "bg-indigo-600 text-white hover:bg-indigo-700",
  secondary: "bg-slate-100 text-slate-700 hover:bg-slate-200 dark:bg-slate-700 dark:text-slate-200 dark:hover:bg-slate-600",
  danger: "bg-rose-600 text-white hover:bg-rose-700",
  success: "bg-emerald-700 text-white hover:bg-emerald-800",
};

/** The classes of a button of `variant`, for the few places that style a link or a label as one. */
export function buttonClass(variant: ButtonVariant = "primary", className = "rounded-xl px-4 py-2.5") {
  return `${className} font-semibold transition-colors disabled:cursor-not-allowed disabled:opacity-50 ${variants[variant]}`;
}

interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  /** Shape and layout: padding, width, rounding, text size, gap. */
  className?: string;
  /** The button Enter presses in a dialog's field. */
  primary?: boolean;
  /** The button Esc presses in a dialog without a ×. */
  cancel?: boolean;
}

/** A button of the page: one of the variants' colours on the caller's shape; type="button" unless told. */
export function Button({ variant = "primary", className, primary, cancel, type = "button", ...rest }: ButtonProps) {
  return (
    <button
      type={type}
      data-primary={primary ? "" : undefined}
      data-cancel={cancel ? "" : undefined}
      className={buttonClass(variant, className)}
      {...rest}
    />
  );
}
