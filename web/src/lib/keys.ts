// Keys of the whole page.

/**
 * The period step of a key press: -1 for ←, +1 for →, 0 for anything else.
 * Presses with a modifier, or inside a field, a list box, a slider or an
 * editable text, belong to that control and never move the period.
 */
export function periodKeyStep(e: Pick<KeyboardEvent, 'key' | 'altKey' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'target' | 'defaultPrevented'>): number {
  if (e.defaultPrevented || e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return 0;
  const step = e.key === 'ArrowLeft' ? -1 : e.key === 'ArrowRight' ? 1 : 0;
  if (step === 0) return 0;
  const t = e.target as { closest?: (sel: string) => unknown } | null;
  if (
    t &&
    typeof t.closest === 'function' &&
    t.closest('input, select, textarea, [contenteditable], [role=slider], [role=tablist], [role=listbox], [role=grid], [role=menu]')
  )
    return 0;
  return step;
}
