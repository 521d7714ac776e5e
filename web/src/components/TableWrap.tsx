import type { ComponentChildren } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';

/**
 * A wide table scrolled inside its card rather than widening the page. While
 * it overflows, the scrolling box can take the keyboard focus, so that the
 * arrow keys reach its hidden columns.
 */
export function TableWrap({ label, children }: { label?: string; children: ComponentChildren }) {
  const el = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const node = el.current!;
    // Measured when the observer reports the laid-out box (its first report
    // comes before the first paint), never as the table mounts: reading the
    // widths then forces a layout of the page, once per table of the view.
    // The attributes change only when the answer does.
    let scrolls: boolean | null = null;
    const check = () => {
      const now = node.scrollWidth > node.clientWidth + 1;
      if (now === scrolls) return;
      scrolls = now;
      if (now) {
        node.tabIndex = 0;
        node.setAttribute('role', 'region');
        node.setAttribute('aria-label', label ?? '表（横にスクロールできます）');
      } else {
        node.removeAttribute('tabindex');
        node.removeAttribute('role');
        node.removeAttribute('aria-label');
      }
    };
    const ro = new ResizeObserver(check);
    ro.observe(node);
    if (node.firstElementChild) ro.observe(node.firstElementChild);
    return () => ro.disconnect();
  }, [label]);
  return (
    <div class="table-wrap" ref={el}>
      {children}
    </div>
  );
}
