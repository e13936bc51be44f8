import { useLayoutEffect, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { layer, type Layer } from "../lib/layers";

interface BackdropProps {
  /** Where the overlay stands in the page's stacking scale. */
  layer: Layer;
  /** The overlay's dimming and padding. */
  className: string;
  children: ReactNode;
}

/** The overlays whose blur has started; <html> is marked while there is one. */
const blurring = new Set<object>();

function markPage() {
  const html = document.documentElement;
  if (blurring.size > 0) html.dataset.blurred = "";
  else delete html.dataset.blurred;
}

/**
 * The dimmed overlay every dialog is drawn on, centring its panel. It is put
 * at the end of the body, outside the page, and while it is there index.css
 * blurs the page behind it with a filter: painted once with the page, where a
 * backdrop filter on the overlay is redone by the compositor on every frame
 * the dialog changes (over a tenth of a second a frame without a GPU). For
 * the same reason the panels on it cast a shadow no wider than shadow-xl:
 * a wider one makes each change of a panel's size some 20 ms slower to draw.
 *
 * The blur starts only once the panel has been on screen for a frame: painting
 * the blurred page takes the web view half a second or more without a GPU, and
 * in the same frame as the panel it kept the panel from showing until then.
 * An overlay opened over a page already blurred keeps it so from its start.
 * The mark is taken off in the same commit that removes the last overlay,
 * whatever else opens or closes meanwhile: the page is never left blurred.
 */
export function Backdrop({ layer: level, className, children }: BackdropProps) {
  // Over a page already blurred there is nothing to wait for.
  const [blur, setBlur] = useState(() => blurring.size > 0);
  useLayoutEffect(() => {
    const token = {};
    let first = 0;
    let second = 0;
    if (blurring.size > 0) blurring.add(token);
    else {
      first = requestAnimationFrame(() => {
        second = requestAnimationFrame(() => {
          blurring.add(token);
          markPage();
          setBlur(true);
        });
      });
    }
    return () => {
      cancelAnimationFrame(first);
      cancelAnimationFrame(second);
      blurring.delete(token);
      markPage();
    };
  }, []);

  return createPortal(
    <div data-backdrop={blur ? "blur" : ""} className={`fixed inset-0 flex items-center justify-center ${layer[level]} ${className}`}>
      {children}
    </div>,
    document.body,
  );
}
