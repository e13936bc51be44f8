/**
 * The page's stacking order, one class per layer (the numbers are in
 * index.css). Whole class names, so Tailwind finds them here.
 */
export const layer = {
  header: "z-(--layer-header)",
  scrim: "z-(--layer-scrim)",
  sidebar: "z-(--layer-sidebar)",
  popover: "z-(--layer-popover)",
  assistant: "z-(--layer-assistant)",
  dialog: "z-(--layer-dialog)",
  result: "z-(--layer-result)",
  confirm: "z-(--layer-confirm)",
  refusal: "z-(--layer-refusal)",
  message: "z-(--layer-message)",
} as const;

export type Layer = keyof typeof layer;
